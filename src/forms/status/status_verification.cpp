/*
 * Builds the check for each kind of status-page change. `compare` returns an empty string when the
 * fresh report matches and otherwise a translated sentence saying what the report shows, while
 * `what` states the expected result.
 */
#include "forms/status/status_verification.h"

#include "lang/language.h"
#include "store/device_text.h"

namespace cpe {

Verification AddressVerification(const std::string& newIp) {
    Verification v;
    // Only the address check sets reportIp, to the new address.
    v.reportIp = newIp;
    // The address is captured by value, so the check outlives the caller's string.
    v.compare = [newIp](const ap_info_stu& fresh) {
        return fresh.ip() == newIp ? std::string()
                                   : TranslateFilled(CPE_TR("the report gives the address %s"), {fresh.ip()});
    };
    v.what = TranslateFilled(CPE_TR("answers at %s"), {newIp});
    return v;
}

Verification SwitchVerification(SwitchKind kind, bool enable) {
    Verification v;
    v.compare = [kind, enable](const ap_info_stu& fresh) {
        // Any non-zero reported value counts as on.
        return (SwitchValue(kind, fresh) != 0) == enable ? std::string()
                                                         : TranslateText(CPE_TR("the switch did not change"));
    };
    v.what = TranslateText(enable ? CPE_TR("fresh report shows it on") : CPE_TR("fresh report shows it off"));
    return v;
}

Verification RenameVerification(const std::string& name) {
    Verification v;
    v.compare = [name](const ap_info_stu& fresh) {
        // The reported name passes through DeviceText, so it is compared in the form the list
        // shows.
        const std::string reported = DeviceText(fresh, DeviceField::Name);
        return reported == name ? std::string()
                                : TranslateFilled(CPE_TR("the report names it \"%s\""), {reported});
    };
    v.what = TranslateFilled(CPE_TR("fresh report names it \"%s\""), {name});
    return v;
}

} // namespace cpe
