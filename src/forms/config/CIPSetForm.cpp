/*
 * Turns one device record into the IP tab's entries and, on Save, back into an addressing request
 * and a name block. The constructor fills the five dotted texts and the name decoded from the
 * console code page. Collect sets fixed addressing on its copy of the record, builds a candidate
 * block from the typed texts, and runs the address and duplicate checks only when that block
 * differs from the record's. It then collects the name. Any refusal leaves the result empty.
 */
#include "forms/config/CIPSetForm.h"

#include "core/CodePage.h"
#include "forms/requests/ip_range.h" // ip_set_offset
#include "forms/rules/address_rules.h"
#include "forms/rules/character_rules.h"
#include "forms/rules/device_type_sets.h"
#include "lang/language.h"

#include <algorithm>
#include <vector>

namespace cpe {
namespace {

// Same order as the IpControl address entries, so state_.addresses[i] lands at kAddressOffsets[i].
constexpr std::size_t kAddressOffsets[kIpAddressControls] = {ip_set_offset::kIp, ip_set_offset::kMask,
                                                             ip_set_offset::kGateway, ip_set_offset::kDns1,
                                                             ip_set_offset::kDns2};
constexpr std::uint8_t kFixedAddress = 1;

std::u32string DottedText(const std::string& text) {
    return ToU32(text);
}

std::string DottedText(const IpPayload& payload, std::size_t offset) {
    return std::to_string(payload[offset]) + "." + std::to_string(payload[offset + 1]) + "." +
           std::to_string(payload[offset + 2]) + "." + std::to_string(payload[offset + 3]);
}

int Focus(IpControl control) {
    return static_cast<int>(control);
}

} // namespace

CIPSetForm::CIPSetForm(const ap_info_stu& record, IDeviceListStore& store) : record_(record), store_(store) {
    state_.addresses = {DottedText(record_.ip()), DottedText(record_.ip_mask()),
                        DottedText(record_.ip_gateway()), DottedText(record_.ip_dns1()),
                        DottedText(record_.ip_dns2())};
    state_.name = ConsoleCodePage().Decode(record_.ap_name());
}

IpPayload CIPSetForm::Candidate() const {
    // Starts from the record's own block, so every byte the tab does not edit is echoed.
    IpPayload candidate = AddressingBlockOf(record_);
    candidate[ip_set_offset::kMode] = kFixedAddress;
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        // A blank or unreadable control gives four zero bytes, as the address control shows it.
        const IpBytes bytes = ParseDottedAddress(state_.addresses[i]).value_or(IpBytes{});
        std::copy(bytes.begin(), bytes.end(), candidate.begin() + kAddressOffsets[i]);
    }
    return candidate;
}

std::optional<TabRefusal> CIPSetForm::CheckAddressing(const IpPayload& candidate) const {
    const auto& a = state_.addresses;
    if (RuleMessage message = CheckAddressRules({a[0], a[1], a[2], a[3], a[4]})) {
        return PlainRefusal(message);
    }
    const std::string ip = DottedText(candidate, ip_set_offset::kIp);
    if (AddressInUse(store_, ip, record_.ip())) {
        return PlainRefusal(CPE_TR("The ip address is already in use, please respecify!"));
    }
    return std::nullopt;
}

bool AddressInUse(IDeviceListStore& store, const std::string& ip, const std::string& ownIp) {
    // An address left as the device's own never counts as its own duplicate, and the store is not
    // queried.
    if (ip == ownIp) {
        return false;
    }
    std::vector<std::string> stored;
    // A store that cannot list its addresses short-circuits to "not in use".
    return store.GetAllApIp(stored) && std::find(stored.begin(), stored.end(), ip) != stored.end();
}

std::optional<TabRefusal> CIPSetForm::Collect(IpTabResult& result) {
    result = IpTabResult{};
    // Set on the record before Candidate and the comparison below both read the record's block.
    record_.set_ip_mode(kFixedAddress);
    IpPayload candidate = Candidate();
    // Unchanged addressing skips every address check, so a name can still be saved for a device
    // whose reported addresses would fail them.
    const bool ipChanged = candidate != AddressingBlockOf(record_);
    if (ipChanged) {
        if (auto refusal = CheckAddressing(candidate)) {
            return refusal;
        }
    }
    if (auto refusal = CollectName(result)) {
        // Cleared so that a name refusal returns no half-built addressing.
        result = IpTabResult{};
        return refusal;
    }
    // Written after the comparison, so this byte never makes ipChanged true.
    candidate[ip_set_offset::kLast] = 1;
    result.ip = candidate;
    result.ipChanged = ipChanged;
    return std::nullopt;
}

std::optional<TabRefusal> CIPSetForm::CollectName(IpTabResult& result) const {
    const int focus = Focus(IpControl::kName);
    if (RuleMessage message =
            CheckIfChanged(CheckDeviceName, state_.name, ConsoleCodePage().Decode(record_.ap_name()),
                           InRestrictedSsidSet(record_.ap_type()))) {
        return WarningRefusal(message, focus);
    }
    std::string bytes = ConsoleCodePage().FromUtf8(EncodeUtf8(state_.name));
    // Cut to kNameBlockText bytes; the byte after the text holds the length, so "AP-1" stores 4.
    bytes.resize(std::min(bytes.size(), kNameBlockText));
    std::copy(bytes.begin(), bytes.end(), result.name.begin());
    result.name[kNameBlockText] = static_cast<std::uint8_t>(bytes.size());
    // The reported name compares as a zero-terminated text, like the bytes typed.
    const std::string typed(bytes.c_str());
    const std::string reported = record_.ap_name();
    result.nameChanged = typed != std::string(reported.c_str());
    return std::nullopt;
}

} // namespace cpe
