#pragma once

#include "link/ap_info.h"

#include <string>

namespace cpe {

// The fields of a device record that lists show as text.
enum class DeviceField {
    Name,
    Type, // model name
    Ip,
    Mac,
    WorkMode,
    Ssid,
    Channel,
    Version,
    SecureMode,
    BridgeTransparent,
    Tdma,
    UpTime,
    Status,
    TxPower,
};

// The one mapping from a record to the texts every list shows: the grid of each page and
// cpe-cli. UTF-8; device texts are converted from the console code page and
// codes go through the vocabulary (translated).
std::string DeviceText(const ap_info_stu& record, DeviceField field);

} // namespace cpe
