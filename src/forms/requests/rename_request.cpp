/*
 * Turns an operator-typed device name into the rename request. PrepareRename checks the characters
 * and trims the name for display, and RenameWireName converts it to the bytes that are sent.
 * BuildRenamePayload lays those bytes out, and SendRename sends them and then asks for a report.
 */
#include "forms/requests/rename_request.h"

#include "core/CodePage.h"
#include "forms/requests/report_request.h"
#include "forms/rules/character_rules.h"
#include "link/text_rules.h"
#include "store/vocabulary.h"

#include <algorithm>

namespace cpe {

RenamePayload BuildRenamePayload(std::string_view wireName) {
    RenamePayload payload{};
    // A longer input is cut at 32 bytes without regard to characters; names coming through
    // RenameWireName are already cut at a whole character.
    const std::size_t length = std::min(wireName.size(), kNameBytes);
    std::copy_n(wireName.begin(), length, payload.begin() + rename_offset::kName);
    payload[rename_offset::kLength] = static_cast<std::uint8_t>(length);
    return payload;
}

RuleMessage PrepareRename(const std::string& utf8Name, int apType, std::string& shownName) {
    const std::u32string name = DecodeUtf8(utf8Name);
    // A refusal from the character check is returned unchanged, and shownName is left untouched.
    if (RuleMessage message = CheckDeviceNameCharacters(name, UsesRestrictedNameRule(apType))) {
        return message;
    }
    // The shown name is cut by UTF-8 length to kNameByteLimit, separately from the wire cut in
    // RenameWireName.
    shownName = EncodeUtf8(CutToUtf8Length(name, kNameByteLimit));
    return nullptr;
}

std::string RenameWireName(const std::string& utf8Name) {
    std::string wire = TextToSend(ConsoleCodePage().FromUtf8(utf8Name));
    if (wire.size() > kNameBytes) {
        wire.resize(kNameBytes);
        // A UTF-8 name is cut after its last complete character.
        wire.resize(CompleteUtf8Prefix(wire));
    }
    return wire;
}

void SendRename(IPageLink& link, const std::string& ip, const std::string& mac, const std::string& utf8Name) {
    const RenamePayload payload = BuildRenamePayload(RenameWireName(utf8Name));
    link.SendPacketMutilcast(ip, kDeviceNameRequest, payload, mac, true);
    // The report request goes out straight after the rename, so the store can pick up the new
    // name.
    RequestReport(link, ip, mac);
}

} // namespace cpe
