/*
 * Builds the check that a bridge save took effect. The fresh report is asked from the station's
 * new address and must show station mode, the chosen access point's MAC and that address. A
 * refusal reads as the bridge-failure status text.
 */
#include "forms/bridge/bridge_verification.h"

#include "forms/requests/config_bridge.h"
#include "lang/language.h"
#include "store/vocabulary.h"

namespace cpe {

Verification BridgeVerification(const BridgeSave& save) {
    Verification v;
    v.reportIp = save.address;
    v.refused = GetApStatusText(kApBridgeFail);
    // The save is captured by value so the check outlives this call; the first difference found is
    // returned, empty when none.
    v.compare = [save](const ap_info_stu& fresh) {
        if (fresh.bridge_work_mode() != kBridgeStationMode) {
            return TranslateText(CPE_TR("the report shows it is no station"));
        }
        if (fresh.bridge_mac() != save.apMac) {
            return TranslateFilled(CPE_TR("the report shows it bridged to %s"), {fresh.bridge_mac()});
        }
        return fresh.ip() == save.address
                   ? std::string()
                   : TranslateFilled(CPE_TR("the report gives the address %s"), {fresh.ip()});
    };
    v.what = TranslateFilled(CPE_TR("%s: a station of %s at %s"),
                             {GetApStatusText(kApBridgeSuccess), save.apMac, save.address});
    return v;
}

} // namespace cpe
