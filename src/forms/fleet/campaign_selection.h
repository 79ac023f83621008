#pragma once

#include "forms/fleet/campaign_device.h"

#include <string>
#include <vector>

namespace cpe {

// A device discovery found, as a campaign sees it.
struct FoundDevice {
    std::string mac; // store spelling
    std::string ip;
    int type = 0;
    std::string version; // first line of the reported version text
};

struct CampaignChoice {
    int model = 0;                 // type code
    std::vector<std::string> macs; // empty: every found device of the model
    std::string skipVersion;       // empty: none skipped for its version
};

// The campaign's devices in order: found devices of the model (every one, or the listed ones in
// the order given), those already at the skip version marked Skipped; listed devices that were not
// found or are of another model are Skipped with the reason.
std::vector<CampaignDevice> SelectCampaignDevices(const std::vector<FoundDevice>& found,
                                                  const CampaignChoice& choice);

} // namespace cpe
