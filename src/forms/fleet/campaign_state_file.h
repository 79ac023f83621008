#pragma once

#include "forms/fleet/campaign_device.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cpe {

// What a state file holds: the campaign's firmware and model, and every device's state.
struct CampaignRecord {
    std::string file; // the firmware file's name without folder
    int model = 0;
    std::vector<CampaignDevice> devices;
};

// The whole record as JSON text, one device per line so that a person can read and a reader can
// point at a line.
std::string CampaignStateText(const CampaignRecord& record);

// Writes the record beside the file and moves it into place, so a run cut short never leaves a
// half-written file. False (with `why`) when it cannot be written.
bool WriteCampaignState(const std::filesystem::path& path, const CampaignRecord& record, std::string& why);

// Reads a state file. A missing file gives an empty record; a file that cannot be used gives
// nothing and `why` names the file, the line and the key.
std::optional<CampaignRecord> ReadCampaignState(const std::filesystem::path& path, std::string& why);
// The same on text already read; `name` stands for the file in messages.
std::optional<CampaignRecord> ParseCampaignState(const std::string& text, const std::string& name,
                                                 std::string& why);

// This run's devices with what an earlier run recorded: upgraded ones are skipped, failed ones
// stay failed unless `retryFailed`, and devices cut off in the middle are tried again.
void ResumeCampaign(std::vector<CampaignDevice>& devices, const CampaignRecord& earlier, bool retryFailed);

} // namespace cpe
