#pragma once

#include "forms/common/page_services.h"
#include "forms/config/pending_save.h"
#include "forms/rules/tab_refusal.h"
#include "link/ap_info.h"

#include <array>
#include <optional>
#include <string>

namespace cpe {

enum class IpControl : int { kIp, kMask, kGateway, kDns1, kDns2, kName };
inline constexpr std::size_t kIpAddressControls = 5;

// The IP tab's entries: the five dotted addresses ("" for a blank control) and the name.
struct IpTabState {
    std::array<std::u32string, kIpAddressControls> addresses;
    std::u32string name;
};

struct IpTabResult {
    IpPayload ip{};
    bool ipChanged = false;
    NameBlock name{};
    bool nameChanged = false;
};

// The IP and name tab without its widgets: opened from the device record, on Save it checks the
// addressing only when it changed, refuses an address another stored device has, checks the name
// by the device's character rule and builds the IP request and the name block, each with its own
// changed flag.
class CIPSetForm {
public:
    CIPSetForm(const ap_info_stu& record, IDeviceListStore& store);

    IpTabState& state() { return state_; }
    const IpTabState& state() const { return state_; }
    const ap_info_stu& record() const { return record_; }

    // Save's collector: the result, or the refusal to show.
    std::optional<TabRefusal> Collect(IpTabResult& result);

private:
    ap_info_stu record_;
    IDeviceListStore& store_;
    IpTabState state_;

    IpPayload Candidate() const;
    std::optional<TabRefusal> CheckAddressing(const IpPayload& candidate) const;
    std::optional<TabRefusal> CollectName(IpTabResult& result) const;
};

// True when `ip` differs from the device's own address and another stored device has it (a
// store that cannot tell answers no).
bool AddressInUse(IDeviceListStore& store, const std::string& ip, const std::string& ownIp);

} // namespace cpe
