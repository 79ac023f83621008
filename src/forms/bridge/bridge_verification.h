#pragma once

#include "forms/common/ChangeVerifier.h"

#include <string>

namespace cpe {

// What the bridge wizard's Save sent: the access point the station joins and the station's
// address afterwards.
struct BridgeSave {
    std::string apMac;
    std::string address;
};

// After "Bridge success": the fresh report, from the station's new address, shows a station of
// the chosen access point.
Verification BridgeVerification(const BridgeSave& save);

} // namespace cpe
