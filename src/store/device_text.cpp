/*
 * Turns one field of a device record into display text. The name, SSID and version are converted
 * from the console code page to UTF-8, coded fields go through the vocabulary functions, and
 * address, MAC and transmit power are returned as they stand or as a number.
 */
#include "store/device_text.h"

#include "core/CodePage.h"
#include "store/vocabulary.h"

namespace cpe {

std::string DeviceText(const ap_info_stu& r, DeviceField field) {
    const CodePage& codePage = ConsoleCodePage();
    switch (field) {
    case DeviceField::Name:
        return codePage.ToUtf8(r.ap_name());
    case DeviceField::Type:
        return GetApTypeName(r.ap_type());
    case DeviceField::Ip:
        return r.ip();
    case DeviceField::Mac:
        return r.mac();
    case DeviceField::WorkMode:
        return GetWorkModeText(r.work_mode());
    case DeviceField::Ssid:
        return codePage.ToUtf8(r.ssid());
    case DeviceField::Channel:
        return GetChannelText(r.channel());
    case DeviceField::Version:
        return codePage.ToUtf8(r.version());
    case DeviceField::SecureMode:
        return GetSecureModeText(r.secure_mode());
    case DeviceField::BridgeTransparent:
        // Bridge transparency needs the model and work mode as well as its own value.
        return GetBridgeTransparentText(r.ap_type(), r.work_mode(), r.bridge_transparent());
    case DeviceField::Tdma:
        return GetTdmaEnText(r.ap_type(), r.tdmaEn());
    case DeviceField::UpTime:
        return GetUpTimeText(r.up_time());
    case DeviceField::Status:
        return GetApStatusText(r.ap_status());
    case DeviceField::TxPower:
        return std::to_string(r.tx_power());
    }
    // Reached only for a value outside the enumerators, which gets an empty text.
    return {};
}

} // namespace cpe
