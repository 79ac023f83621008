/*
 * Holds the five address texts of the bridge wizard's IP page. Initialise turns the device's
 * current bytes into dotted texts, and Collect checks them and packs them back into a fresh block
 * marked as fixed addressing.
 */
#include "forms/bridge/CBridgeIPSetForm.h"

#include "core/CodePage.h"
#include "forms/requests/config_bridge.h"
#include "forms/requests/ip_range.h" // ip_set_offset
#include "forms/rules/address_rules.h"
#include "forms/rules/rule_messages.h"
#include "lang/language.h"

#include <algorithm>

namespace cpe {
namespace {

constexpr std::array<std::size_t, kIpAddressControls> kAddressOffsets = {
    ip_set_offset::kIp, ip_set_offset::kMask, ip_set_offset::kGateway, ip_set_offset::kDns1,
    ip_set_offset::kDns2};

std::string DottedText(const IpPayload& block, std::size_t offset) {
    return std::to_string(block[offset]) + "." + std::to_string(block[offset + 1]) + "." +
           std::to_string(block[offset + 2]) + "." + std::to_string(block[offset + 3]);
}

} // namespace

void CBridgeIPSetForm::Initialise(const IpPayload& current) {
    current_ = current;
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        addresses_[i] = ToU32(DottedText(current_, kAddressOffsets[i]));
    }
}

std::optional<TabRefusal> CBridgeIPSetForm::Collect(IpPayload& block) {
    // Cleared first, so a refusal leaves the caller's block all zeros and collected_ unchanged.
    block = IpPayload{};
    const auto& a = addresses_;
    AddressRuleOptions options;
    options.networkSegment = false;
    options.secondaryDns = false;
    options.dnsSame = rule_message::kPrimaryDnsSameBridge;
    if (RuleMessage message = CheckAddressRules({a[0], a[1], a[2], a[3], a[4]}, options)) {
        return PlainRefusal(message);
    }
    const std::u32string& ip = a[static_cast<std::size_t>(IpControl::kIp)];
    // The entered IP is checked against the stored devices together with the device's current IP
    // text kept by Initialise.
    if (AddressInUse(store_, EncodeUtf8(ip), DottedText(current_, ip_set_offset::kIp))) {
        return PlainRefusal(CPE_TR("The ip address is already in use, please respecify!"));
    }
    IpPayload built{};
    // Bytes outside the mode and the five addresses stay zero.
    built[ip_set_offset::kMode] = kBridgeFixedAddress;
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        // A blank field gives zeros, as the address control shows it.
        const IpBytes bytes = ParseDottedAddress(a[i]).value_or(IpBytes{});
        std::copy(bytes.begin(), bytes.end(),
                  built.begin() + static_cast<std::ptrdiff_t>(kAddressOffsets[i]));
    }
    block = built;
    collected_ = built;
    return std::nullopt;
}

} // namespace cpe
