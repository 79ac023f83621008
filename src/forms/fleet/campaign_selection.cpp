/*
 * Builds a campaign's device list from discovery results and the operator's choice, marking
 * devices that will not be upgraded as Skipped with a reason.
 */
#include "forms/fleet/campaign_selection.h"

#include <algorithm>

namespace cpe {
namespace {

// The model check comes first, so a device of another model is reported by type even when its
// version also matches; otherwise it stays Pending.
CampaignDevice Candidate(const FoundDevice& f, const CampaignChoice& choice) {
    CampaignDevice d;
    d.mac = f.mac;
    d.ip = f.ip;
    d.versionBefore = f.version;
    if (f.type != choice.model) {
        d.state = CampaignState::Skipped;
        d.reason = "another model (type " + std::to_string(f.type) + ")";
    } else if (!choice.skipVersion.empty() && f.version == choice.skipVersion) {
        d.state = CampaignState::Skipped;
        d.reason = "already at version " + f.version;
    }
    return d;
}

} // namespace

std::vector<CampaignDevice> SelectCampaignDevices(const std::vector<FoundDevice>& found,
                                                  const CampaignChoice& choice) {
    std::vector<CampaignDevice> devices;
    // With no MACs listed, devices of other models are left out entirely rather than listed as
    // Skipped, in discovery order.
    if (choice.macs.empty()) {
        for (const FoundDevice& f : found) {
            if (f.type == choice.model) {
                devices.push_back(Candidate(f, choice));
            }
        }
        return devices;
    }
    // Listed MACs keep the order given; a MAC named twice keeps only its first entry.
    for (const std::string& mac : choice.macs) {
        if (std::any_of(devices.begin(), devices.end(),
                        [&](const CampaignDevice& d) { return d.mac == mac; })) {
            continue; // named twice
        }
        const auto it =
            std::find_if(found.begin(), found.end(), [&](const FoundDevice& f) { return f.mac == mac; });
        if (it == found.end()) {
            // A listed device discovery did not find carries only its MAC, with no address or
            // version.
            CampaignDevice d;
            d.mac = mac;
            d.state = CampaignState::Skipped;
            d.reason = "not found";
            devices.push_back(d);
        } else {
            devices.push_back(Candidate(*it, choice));
        }
    }
    return devices;
}

} // namespace cpe
