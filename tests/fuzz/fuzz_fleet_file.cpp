// Feeds arbitrary fleet files (export, plan and apply read files an operator edits by hand) to
// the reader, then plans every device object it accepts against a device of the catalogue: every
// key's value goes through the tabs' own parsers. Checks what the commands rely on: an accepted
// object names its device one way, holds only known keys with values of a possible form, and a
// plan refuses with a message or yields requests, never both.
//
// Input: one byte choosing the device's model and work mode, then the file text.
#include "forms/fleet/fleet_engine.h"
#include "store/vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace cpe;

class EmptyStore final : public IDeviceListStore {
public:
    bool GetApInfoList(int, const std::string&, int, int, bool, std::vector<ap_info_stu>& list,
                       int& pageCount, int& onlineCount) override {
        list.clear();
        pageCount = 0;
        onlineCount = 0;
        return true;
    }
    bool GetApInfo(const std::string&, ap_info_stu&) override { return false; }
};

// Work modes the catalogue's devices report.
constexpr int kWorkModes = 8;

ap_info_stu Device(std::uint8_t choice) {
    const std::vector<int>& codes = ApTypeCodes();
    ap_info_stu record;
    record.set_mac("02:00:00:00:00:01");
    record.set_ap_type(static_cast<std::uint16_t>(codes.empty() ? 0 : codes[choice % codes.size()]));
    record.set_work_mode(static_cast<std::uint8_t>(choice % kWorkModes));
    return record;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    const auto file = ParseFleetFile(text, "fuzz.json", error);
    if (!file) {
        Check(!error.empty());
        return 0;
    }
    EmptyStore store;
    const ap_info_stu record = Device(data[0]);
    const DeviceSettings device = SettingsOf(record, store);
    for (const FleetEntry& e : file->entries) {
        Check(e.mac.empty() == e.match.has_value());
        for (const auto& [key, value] : e.values) {
            Check(FindFleetKey(key) != nullptr);
            Check(ValueFormError(key, value).empty());
        }
        const DevicePlan plan = PlanDevice(record, store, e.values, {e.match.has_value()});
        Check(plan.status == PlanStatus::kRefused ? !plan.refusal.empty() && plan.requests.empty()
                                                  : plan.refusal.empty());
    }
    (void)file->ValuesFor(device);
    return 0;
}
