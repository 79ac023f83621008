#include "forms/status/status_verification.h"

#include "store/device_text.h"

namespace cpe {

Verification AddressVerification(const std::string& newIp) {
    Verification v;
    v.reportIp = newIp;
    v.compare = [newIp](const ap_info_stu& fresh) {
        return fresh.ip() == newIp ? std::string() : "the report gives the address " + fresh.ip();
    };
    v.what = "answers at " + newIp;
    return v;
}

Verification SwitchVerification(SwitchKind kind, bool enable) {
    Verification v;
    v.compare = [kind, enable](const ap_info_stu& fresh) {
        return (SwitchValue(kind, fresh) != 0) == enable ? std::string() : "the switch did not change";
    };
    v.what = std::string("fresh report shows it ") + (enable ? "on" : "off");
    return v;
}

Verification RenameVerification(const std::string& name) {
    Verification v;
    v.compare = [name](const ap_info_stu& fresh) {
        const std::string reported = DeviceText(fresh, DeviceField::Name);
        return reported == name ? std::string() : "the report names it \"" + reported + "\"";
    };
    v.what = "fresh report names it \"" + name + "\"";
    return v;
}

} // namespace cpe
