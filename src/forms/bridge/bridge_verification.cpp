#include "forms/bridge/bridge_verification.h"

#include "forms/requests/config_bridge.h"
#include "store/vocabulary.h"

namespace cpe {

Verification BridgeVerification(const BridgeSave& save) {
    Verification v;
    v.reportIp = save.address;
    v.refused = GetApStatusText(kApBridgeFail);
    v.compare = [save](const ap_info_stu& fresh) {
        if (fresh.bridge_work_mode() != kBridgeStationMode) {
            return std::string("the report shows it is no station");
        }
        if (fresh.bridge_mac() != save.apMac) {
            return "the report shows it bridged to " + fresh.bridge_mac();
        }
        return fresh.ip() == save.address ? std::string() : "the report gives the address " + fresh.ip();
    };
    v.what = GetApStatusText(kApBridgeSuccess) + ": a station of " + save.apMac + " at " + save.address;
    return v;
}

} // namespace cpe
