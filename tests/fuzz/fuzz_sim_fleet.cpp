// Feeds arbitrary text to the simulator's fleet file reader. A fleet it accepts must survive the
// round trip through its own JSON form (what --dump-fleet writes) unchanged.
#include "fleet_json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

const cpe::sim::Cidr& Block() {
    static const cpe::sim::Cidr cidr = [] {
        cpe::sim::Cidr c;
        if (!cpe::sim::ParseCidr("127.1.0.0/16", c)) {
            __builtin_trap();
        }
        return c;
    }();
    return cidr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kSeed = 7;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<cpe::sim::SimDevice> fleet;
    std::string why;
    if (!cpe::sim::FleetFromText(text, kSeed, Block(), fleet, why)) {
        if (why.empty()) {
            __builtin_trap(); // a refusal always says why
        }
        return 0;
    }
    const std::string dumped = cpe::sim::FleetToJson(fleet).dump();
    std::vector<cpe::sim::SimDevice> again;
    if (!cpe::sim::FleetFromText(dumped, kSeed, Block(), again, why) ||
        cpe::sim::FleetToJson(again).dump() != dumped) {
        __builtin_trap();
    }
    return 0;
}
