#pragma once

#include "forms/common/page_services.h"
#include "forms/requests/config_blocks.h"
#include "forms/requests/wireless_payload.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

// What one Save of the configuration dialog leaves for the management page's send worker: a flag
// and the request bytes per tab, the device it goes to, and the wait that the change needs.
namespace cpe {

struct PendingSave {
    bool nameChanged = false;
    bool wirelessChanged = false;
    bool ipChanged = false;
    bool vlanChanged = false;
    bool rebootChanged = false;
    NameBlock name{}; // console code page text, then its length
    WirelessPayload wireless{};
    WirelessExtension wirelessExtension{};
    IpPayload ip{};
    VlanPayload vlan{};
    VlanExtension vlanExtension{};
    RebootPayload reboot{};

    void Clear() { *this = PendingSave{}; }
};

// The device chosen with "Operate": every request of a save goes to its address and MAC, and its
// type decides the request sizes.
struct ConfigTarget {
    std::string ip;
    std::string mac;
    int type = 0;
};

// The progress dialog a save shows while the device applies an IP or VLAN change.
struct SaveWait {
    int seconds = 0;
    bool rediscover = false;
    int passes = 0;
    bool operator==(const SaveWait&) const = default;
};

// When an IP and a VLAN change go together the device applies the addressing with the VLAN
// request instead of restarting it on its own.
void ApplyIpWithVlan(PendingSave& save);

// The wait a save needs: VLAN 60 s without rediscovery, IP alone 15 s with it; none otherwise.
std::optional<SaveWait> WaitForSave(const PendingSave& save);

// The send worker: one request per changed block, in the order name, wireless, reboot, VLAN,
// IP, each with retransmission. Stops between requests when `stop` is requested.
void SendPendingSave(IPageLink& link, const ConfigTarget& target, const PendingSave& save,
                     std::stop_token stop = {});

// The wireless block's SSID (console code page) as UTF-8, its length byte following; the text is
// cut after its last whole character when the UTF-8 form is longer than the field.
void SsidToUtf8(WirelessPayload& payload);

} // namespace cpe
