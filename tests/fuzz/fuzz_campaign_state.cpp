// The campaign state file reader with any bytes: a file it refuses gets one line that names the
// file and a line of it (and the key, when the fault is in a key), never a crash; a file it takes
// is written again and read back to the same record, so a resumed campaign sees what the last
// run wrote.
#include "forms/fleet/campaign_state_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kName = "state.json";

bool SameDevice(const cpe::CampaignDevice& a, const cpe::CampaignDevice& b) {
    return a.mac == b.mac && a.state == b.state && a.ip == b.ip && a.versionBefore == b.versionBefore &&
           a.version == b.version && a.reason == b.reason && a.sent == b.sent && a.size == b.size;
}

// "state.json: line N" with N within the text's lines, then ", key ..." or ": ...", on one line.
bool Clear(const std::string& why, const std::string& text) {
    const std::string head = kName + ": line ";
    if (why.rfind(head, 0) != 0 || why.find('\n') != std::string::npos) {
        return false;
    }
    std::size_t at = head.size();
    long line = 0;
    while (at < why.size() && why[at] >= '0' && why[at] <= '9' && line <= 1'000'000) {
        line = line * 10 + (why[at++] - '0');
    }
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    return line >= 1 && line <= lines && at < why.size() && (why[at] == ',' || why[at] == ':');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto record = cpe::ParseCampaignState(text, kName, why);
    if (!record) {
        if (!Clear(why, text)) {
            std::abort(); // a refusal that does not say where
        }
        return 0;
    }
    const std::string written = cpe::CampaignStateText(*record);
    std::string again;
    const auto back = cpe::ParseCampaignState(written, kName, again);
    if (!back || back->file != record->file || back->model != record->model ||
        back->devices.size() != record->devices.size() ||
        !std::equal(back->devices.begin(), back->devices.end(), record->devices.begin(), SameDevice)) {
        std::abort(); // what was read does not survive the next write
    }
    return 0;
}
