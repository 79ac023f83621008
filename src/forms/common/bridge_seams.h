#pragma once

#include "store/config_otherwl_basic.h"

#include <string>
#include <vector>

namespace cpe {

// The device chosen with "Operate" on the bridge page. The survey request, the survey page's
// resend rule and the wizard's save all read it.
struct BridgeTarget {
    std::string ip;
    std::string mac;
    int typeCode = 0;
};

// What the wizard reads from its survey page.
class ISurveySelection {
public:
    virtual ~ISurveySelection() = default;
    // MAC text of the ticked access point; empty while no row is ticked.
    virtual std::string TickedApMac() const = 0;
};

// The store's table of surveyed access points, as the survey page and the wizard use it.
class ISurveyStore {
public:
    virtual ~ISurveyStore() = default;
    virtual bool ClearOtherApInfo() = 0;
    virtual bool GetOtherApList(int sortKey, std::vector<config_otherwl_basic>& list, bool ascending) = 0;
    virtual bool GetOtherApInfo(const std::string& mac, config_otherwl_basic& record) = 0;
};

} // namespace cpe
