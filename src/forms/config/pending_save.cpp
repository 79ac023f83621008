/*
 * Turns a PendingSave into device requests and waits. It sets the IP/VLAN flag bytes when both
 * change and picks the progress wait. It converts the SSID and name from the console code page to
 * UTF-8 within their fields. It sends one request per changed block, checking the stop token
 * before each.
 */
#include "forms/config/pending_save.h"

#include "core/CodePage.h"
#include "forms/requests/rename_request.h"
#include "forms/rules/device_type_sets.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace cpe {
namespace {

constexpr int kVlanWaitSeconds = 60;
constexpr int kIpWaitSeconds = 15;
constexpr int kWaitPasses = 3;
constexpr std::size_t kSsidWidth = 32;
// The SSID length byte sits directly after the 32-byte SSID field.
constexpr std::size_t kSsidLength = wireless_offset::ssid + kSsidWidth;
// The address bytes of the IP request, first number first.
constexpr std::size_t kNewIp = 1;

// Console code page bytes as UTF-8, cut after the last whole character that fits `width`.
std::string Utf8Within(std::string_view text, std::size_t width) {
    std::string utf8 = ConsoleCodePage().ToUtf8(text);
    if (utf8.size() > width) {
        utf8.resize(width);
        // Cut at the width, then back to the last whole character, e.g. a 3-byte character
        // starting at byte 31 of 32 leaves 30 bytes.
        utf8.resize(CompleteUtf8Prefix(utf8));
    }
    return utf8;
}

std::string_view CountedText(const std::uint8_t* bytes, std::size_t width, std::uint8_t length) {
    // The length byte is capped at the field width so the view never runs past the field.
    return {reinterpret_cast<const char*>(bytes), std::min<std::size_t>(length, width)};
}

template <typename... Blocks>
std::vector<std::uint8_t> Joined(const Blocks&... blocks) {
    std::vector<std::uint8_t> bytes;
    (bytes.insert(bytes.end(), blocks.begin(), blocks.end()), ...);
    return bytes;
}

std::string AddressText(const IpPayload& ip) {
    char text[16];
    // The new address is read from index 1 onward of the IP payload.
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", ip[kNewIp], ip[kNewIp + 1], ip[kNewIp + 2],
                  ip[kNewIp + 3]);
    return text;
}

} // namespace

void ApplyIpWithVlan(PendingSave& save) {
    if (save.ipChanged && save.vlanChanged) {
        save.ip[kIpPayloadAlone] = 0;
        save.vlan[kVlanPayloadWithIp] = 1;
    }
}

std::optional<SaveWait> WaitForSave(const PendingSave& save) {
    // VLAN takes precedence when both IP and VLAN changed.
    if (save.vlanChanged) {
        return SaveWait{kVlanWaitSeconds, false, kWaitPasses};
    }
    if (save.ipChanged) {
        return SaveWait{kIpWaitSeconds, true, kWaitPasses};
    }
    return std::nullopt;
}

void SsidToUtf8(WirelessPayload& payload) {
    const std::string utf8 = Utf8Within(
        CountedText(&payload[wireless_offset::ssid], kSsidWidth, payload[kSsidLength]), kSsidWidth);
    // Zero-filled first so a shorter UTF-8 text leaves no bytes of the old one.
    std::fill_n(&payload[wireless_offset::ssid], kSsidWidth, 0);
    std::copy(utf8.begin(), utf8.end(), &payload[wireless_offset::ssid]);
    payload[kSsidLength] = static_cast<std::uint8_t>(utf8.size());
}

void SendPendingSave(IPageLink& link, const ConfigTarget& target, const PendingSave& save,
                     std::stop_token stop) {
    const auto send = [&](int type, std::span<const std::uint8_t> payload) {
        // Once a stop is requested, this send and every later one are skipped.
        if (!stop.stop_requested()) {
            link.SendPacketMutilcast(target.ip, type, payload, target.mac, true);
        }
    };
    if (save.nameChanged) {
        const std::string name = Utf8Within(
            CountedText(save.name.data(), kNameBlockText, save.name[kNameBlockText]), kNameBlockText);
        send(KORVA_APNameSetRequest, BuildRenamePayload(name));
    }
    if (save.wirelessChanged) {
        WirelessPayload wireless = save.wireless;
        SsidToUtf8(wireless);
        // The wireless extension is appended only for extension-set types.
        const bool extended = InWirelessExtensionSet(target.type);
        const std::vector<std::uint8_t> bytes =
            extended ? Joined(wireless, save.wirelessExtension) : Joined(wireless);
        send(KORVA_APWirelessSetRequest, bytes);
    }
    if (save.rebootChanged) {
        send(KORVA_APTimeRebootSetRequest, save.reboot);
    }
    if (save.vlanChanged) {
        const bool extended = InVlanExtensionSet(target.type);
        send(KORVA_APVlanSetRequest, extended ? Joined(save.vlan, save.vlanExtension) : Joined(save.vlan));
    }
    if (save.ipChanged && !stop.stop_requested()) {
        // The managed address is updated before the IP request, which still goes to the old
        // target.ip.
        link.UpdateManageApIp(target.mac, target.ip, AddressText(save.ip));
        send(KORVA_APIpSetRequest, save.ip);
    }
}

} // namespace cpe
