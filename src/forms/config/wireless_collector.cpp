/*
 * Validates the wireless tab's edited state and turns it into a request for the device. Collect
 * runs Check first, which stops at the first refusal: the SSID, then the transmit power, then the
 * fields of the selected security mode. Only when Check refuses nothing does Collect call
 * BuildRequest. BuildRequest starts from the record's own wireless block, overwrites the fields
 * the tab controls and compares the result with that block to decide whether anything changed. A
 * WirelessRefusal carries a message, a control to focus and an optional range, which OperatorText
 * fills into the translated text.
 */
#include "core/CodePage.h"
#include "forms/config/CWirelessSetForm.h"
#include "forms/requests/security_group.h"
#include "forms/rules/character_rules.h"
#include "forms/rules/device_type_sets.h"
#include "forms/rules/key_rules.h"
#include "forms/rules/radio_tables.h"
#include "lang/language.h"
#include "link/bytes.h"

#include <algorithm>
#include <cstdio>

namespace cpe {
namespace {

using C = WirelessControl;
using namespace radio_code;
namespace w = wireless_offset;

// Byte width of the SSID field that PutCountedText writes in BuildRequest.
constexpr std::size_t kSsidWidth = 32;
constexpr int kBandwidth40 = kBw40;

// The number of a digits edit; empty and malformed texts count as 0.
std::uint32_t NumberOf(std::u32string_view text) {
    return ParseDecimal(text).value_or(0);
}

// Builds a refusal with no range, so OperatorText returns the plain translation.
WirelessRefusal Refuse(RuleMessage message, C focus, bool applicationCaption = false) {
    return {message, focus, applicationCaption, std::nullopt};
}

} // namespace

// A null message is treated as empty text. With a range, both bounds are turned into decimal
// strings and filled into the translation in order, low first.
std::string WirelessRefusal::OperatorText() const {
    if (!range) {
        return TranslateText(message ? message : "");
    }
    return TranslateFilled(message ? message : "",
                           {std::to_string(range->first), std::to_string(range->second)});
}

std::optional<WirelessRefusal> CWirelessSetForm::Check() const {
    // CheckIfChanged gets the edited SSID, the record's SSID decoded through the console code
    // page, and whether this device type is in the restricted SSID set.
    if (RuleMessage message = CheckIfChanged(CheckSsid, state_.ssid, ConsoleCodePage().Decode(record_.ssid()),
                                             InRestrictedSsidSet(apType()))) {
        return Refuse(message, C::kSsid);
    }
    const int low = record_.tx_power_min();
    const int high = record_.tx_power_max();
    const std::optional<std::uint32_t> power = ParseDecimal(state_.power);
    const std::uint32_t value = power.value_or(0);
    // An empty edit is refused outright. A malformed text reads as 0, so it passes only when the
    // record's minimum is 0. Example: with minimum 1 and maximum 20, "21" is refused with range
    // (1, 20) and focus on the power edit.
    if (state_.power.empty() || value < static_cast<std::uint32_t>(low) ||
        value > static_cast<std::uint32_t>(high)) {
        return WirelessRefusal{CPE_TR("Power value range:%d-%d"), C::kPower, false, std::pair{low, high}};
    }
    // Security is checked only after the SSID and power pass, so the operator sees one refusal at
    // a time.
    return CheckSecurity();
}

std::optional<WirelessRefusal> CWirelessSetForm::CheckSecurity() const {
    const int mode = SecurityMode();
    if (mode == kSecureWep) {
        const WepPageState& wep = state_.wep;
        std::array<bool, 4> hexTypes{};
        for (std::size_t i = 0; i < wep.keys.size(); ++i) {
            // Data 1 on a key's type list marks the key as hex; no selection reads as 0, which
            // means not hex.
            hexTypes[i] = wep.types[i].SelectedData().value_or(0) == 1;
            // Focus for key i is kWepKey0 + i, so the key edits must be consecutive in
            // WirelessControl.
            const C keyEdit = static_cast<C>(static_cast<int>(C::kWepKey0) + static_cast<int>(i));
            // Blank keys skip the per-key rule; CheckWepPage judges the page as a whole.
            if (!wep.keys[i].empty()) {
                if (RuleMessage message = CheckWepKey(wep.keys[i], hexTypes[i])) {
                    return Refuse(message, keyEdit, true);
                }
            }
        }
        // The default key's list data is 1-based; no selection falls back to 1, which is index 0.
        const int index = wep.defaultKey.SelectedData().value_or(1) - 1;
        if (RuleMessage message = CheckWepPage(wep.keys, hexTypes, index)) {
            // The index is clamped so that focus lands on one of the four key edits even when the
            // list data lies outside 1 to 4.
            return Refuse(message, static_cast<C>(static_cast<int>(C::kWepKey0) + std::clamp(index, 0, 3)),
                          true);
        }
    } else if (mode == kSecureWpaPsk || mode == kSecureWpa2Psk || mode == kSecureMixedPsk) {
        if (RuleMessage message = CheckPreSharedKey(state_.key, apType())) {
            return Refuse(message, C::kKey);
        }
        if (RuleMessage message = CheckKeyInterval(state_.keyTime)) {
            return Refuse(message, C::kKeyTime);
        }
    } else if (mode == kSecureWpa || mode == kSecureWpa2) {
        const RadiusPageState& radius = state_.radius;
        if (RuleMessage message = CheckRadiusServer(radius.server)) {
            return Refuse(message, C::kRadiusServer);
        }
        if (RuleMessage message = CheckRadiusPort(radius.port)) {
            return Refuse(message, C::kRadiusPort);
        }
        if (RuleMessage message = CheckRadiusKey(radius.key)) {
            return Refuse(message, C::kRadiusKey);
        }
        if (RuleMessage message = CheckKeyInterval(radius.keyTime)) {
            return Refuse(message, C::kRadiusKeyTime);
        }
    }
    return std::nullopt;
}

// Off the 2.4 GHz band, the record's extension channel is echoed unchanged. On 2.4 GHz the
// selection is sent only for kMode24bgn at kBandwidth40 on a fixed channel. For example, an auto
// channel or a narrower bandwidth sends kExtensionNone.
std::uint8_t CWirelessSetForm::ExtensionChannelValue() const {
    if (!is24GHz()) {
        return record_.expand_channel();
    }
    const int networkMode = state_.networkMode.SelectedData().value_or(record_.network_mode());
    const int channel = state_.channel.SelectedData().value_or(record_.channel());
    if (networkMode == kMode24bgn && CurrentBandwidth() == kBandwidth40 && channel != kChannelAuto) {
        return static_cast<std::uint8_t>(state_.extension.SelectedData().value_or(kExtensionNone));
    }
    return kExtensionNone;
}

void CWirelessSetForm::WriteSecurity(WirelessPayload& payload) const {
    if (SecurityMode() == kSecureAsReported) {
        return; // the payload already carries the reported group, byte for byte
    }
    SecurityEntries entries;
    entries.mode = SecurityMode();
    entries.cipher = state_.cipher;
    entries.key = state_.key;
    entries.keyTime = NumberOf(state_.keyTime);
    entries.wep = &state_.wep;
    // Written as the list's 1-based data, not the 0-based index that Check uses.
    entries.wepKeyIndex = state_.wep.defaultKey.SelectedData().value_or(1);
    entries.radius = &state_.radius;
    entries.radiusPort = NumberOf(state_.radius.port);
    entries.radiusKeyTime = NumberOf(state_.radius.keyTime);
    // The security group is written from the secure_mode offset to the end of the payload.
    WriteSecurityGroup(std::span(payload).subspan(w::secure_mode), entries);
}

WirelessRequest CWirelessSetForm::BuildRequest() const {
    WirelessRequest request;
    WirelessPayload reported = WirelessBlockOf(record_);
    // The counts are forced in the baseline too, so a record reporting other counts does not by
    // itself make the request a change.
    reported[w::rf_count] = 1;
    reported[w::ssid_count] = 1;
    WirelessPayload& payload = request.payload;
    payload = reported;
    // rf_en is set only in the payload, so a record with the radio off always makes the request a
    // change.
    payload[w::rf_en] = 1;
    // With no country selected, the record's country byte is kept.
    if (const std::optional<int> entry = state_.country.SelectedData()) {
        payload[w::country_code] = static_cast<std::uint8_t>(CodeIndexForCountry(*entry));
    }
    payload[w::network_mode] =
        static_cast<std::uint8_t>(state_.networkMode.SelectedData().value_or(record_.network_mode()));
    payload[w::bandwidth] = static_cast<std::uint8_t>(CurrentBandwidth());
    payload[w::channel] =
        static_cast<std::uint8_t>(state_.channel.SelectedData().value_or(record_.channel()));
    payload[w::expand_channel] = ExtensionChannelValue();
    // When called through Collect, Check has already held this value within the record's power
    // range.
    payload[w::tx_power] = static_cast<std::uint8_t>(NumberOf(state_.power));
    payload[w::ssid_rf_type] = record_.rf_type();
    // A single SSID entry is sent, as entry 0.
    payload[w::ssid_id] = 0;
    payload[w::ssid_hide] = state_.ssidHide ? 1 : 0;
    PutCountedText(payload, w::ssid, kSsidWidth, state_.ssid);
    WriteSecurity(payload);

    const bool extensionSet = InWirelessExtensionSet(apType());
    request.extension[kWirelessExtensionDfs] = extensionSet && state_.dfs ? 1 : 0;
    // Only the extension set sends the extension, so only there can the DFS box be a change.
    request.changed =
        payload != reported || (extensionSet && request.extension[kWirelessExtensionDfs] != record_.wl_dfs());
    return request;
}

// On failure the request is left untouched and refusal holds the first rule broken; on success
// refusal is left untouched.
bool CWirelessSetForm::Collect(WirelessRequest& request, WirelessRefusal& refusal) const {
    if (std::optional<WirelessRefusal> failure = Check()) {
        refusal = *failure;
        return false;
    }
    request = BuildRequest();
    return true;
}

} // namespace cpe
