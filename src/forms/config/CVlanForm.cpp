/*
 * Models the VLAN tab for one device record. The constructor picks the model's group, sets the
 * enabled flags from the reported enable byte, and fills the identifiers. It shows the group's
 * fields, which may run a trunk handler that replaces the port text, then applies the read-only
 * rule and snapshots the result as opened_. Collect starts from the reported block and extension
 * and checks and writes identifiers only when enabled. It falls back to the reported bytes when
 * nothing differs from opened_. The extension counts toward "changed" only for models in the
 * extension set.
 */
#include "forms/config/CVlanForm.h"

#include "forms/rules/device_type_sets.h"
#include "lang/language.h"
#include "link/bytes.h"

#include <algorithm>
#include <array>
#include <limits>

namespace cpe {
namespace {

using C = VlanControl;

// Report offsets of the block and its extension; subtracting them turns report offsets into
// indexes of each buffer.
constexpr std::size_t kBlock = kVlanBlockOffset;
constexpr std::size_t kExtension = kVlanExtensionOffset;
// Payload and extension offsets of the fields the tab writes.
constexpr std::size_t kEnable = report_offset::vlan_en - kBlock;
constexpr std::size_t kManageId = report_offset::vlan_id - kBlock;
constexpr std::size_t kWlanId = report_offset::vlan_id_wlan - kBlock;
constexpr std::size_t kLanId = report_offset::vlan_id_lan - kBlock;
constexpr std::size_t kPvid = report_offset::vlan_pvid - kExtension;
constexpr std::size_t kLan3Id = report_offset::vlan_id_lan3 - kExtension;
constexpr std::size_t kLan4Id = report_offset::vlan_id_lan4 - kExtension;
constexpr std::size_t kTrunk = report_offset::trunk_port - kExtension;
constexpr std::size_t kLan2Id = report_offset::vlan_id_lan2 - kExtension;
// The LAN2 identifier is the extension's last two-byte field.
static_assert(kLan2Id + 2 == kVlanExtensionSize);

constexpr int kWorkModeAp = 1;
constexpr std::uint8_t kTrunkLan1Char = '1';
constexpr std::uint8_t kTrunkLan2Char = '2';
// Firmware of the trunk models reports the port either as the character or as the number.
constexpr std::uint8_t kTrunkLan1Number = 1;
constexpr std::uint8_t kTrunkLan2Number = 2;

// Type codes per group; VlanGroupOf takes the first list that contains the type.
constexpr std::array kFourPort = {10, 24, 268, 269, 284};
constexpr std::array kOnePort = {11, 270};
constexpr std::array kPvidOnly = {14, 15, 18, 19, 23, 272, 273, 274, 277, 280, 282, 283};
constexpr std::array kTrunkGroup = {20, 25, 278, 279, 285};
constexpr int kType21 = 21;
// Models whose VLAN settings stay editable in every work mode.
constexpr std::array kAnyWorkMode = {14,  15,  18,  19,  20,  21,  23,  24,  25, 272,
                                     273, 274, 277, 278, 279, 280, 282, 283, 285};

// The controls that follow the Enable box and the read-only rule; neither the Enable box nor the
// trunk label is among them.
constexpr C kEditable[] = {C::kManage, C::kWlan, C::kPvid,      C::kPort,
                           C::kLan3,   C::kLan4, C::kTrunkLan1, C::kTrunkLan2};

// The number of a digits-only text; empty reads 0 and a number too large for the field 65535.
std::uint16_t Number(const std::string& text) {
    // Stops at the first non-digit and clamps at 65535; "12a" reads 12, which IsDigits refuses in
    // CheckId.
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(c - '0'),
                                        std::numeric_limits<std::uint16_t>::max());
    }
    return static_cast<std::uint16_t>(value);
}

bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<TabRefusal> CheckId(const std::string& text, const char* name, C control) {
    const int number = Number(text);
    // "4095" and "0" fall outside 1 to 4094, "" fails IsDigits, and a huge number clamps to 65535
    // and is refused.
    if (IsDigits(text) && number >= CVlanForm::kMinId && number <= CVlanForm::kMaxId) {
        return std::nullopt;
    }
    // The translated field name followed by the range text, focused on the failing control.
    return WarningRefusal(TranslateText(name) + " " + TranslateText(CPE_TR("range:1-4094")),
                          static_cast<int>(control));
}

void Put(std::span<std::uint8_t> bytes, std::size_t offset, const std::string& text) {
    PutU16(bytes.data() + offset, Number(text));
}

} // namespace

TrunkPort ReportedTrunkPort(std::uint8_t reported) {
    // Accepts both spellings the firmware uses; anything else is kNone.
    switch (reported) {
    case kTrunkLan1Char:
    case kTrunkLan1Number:
        return TrunkPort::kLan1;
    case kTrunkLan2Char:
    case kTrunkLan2Number:
        return TrunkPort::kLan2;
    default:
        return TrunkPort::kNone;
    }
}

VlanGroup VlanGroupOf(int apType) {
    if (TypeIn(kFourPort, apType)) {
        return VlanGroup::kFourPort;
    }
    if (TypeIn(kOnePort, apType)) {
        return VlanGroup::kOnePort;
    }
    if (TypeIn(kPvidOnly, apType)) {
        return VlanGroup::kPvidOnly;
    }
    if (TypeIn(kTrunkGroup, apType)) {
        return VlanGroup::kTrunk;
    }
    return apType == kType21 ? VlanGroup::kType21 : VlanGroup::kOther;
}

CVlanForm::CVlanForm(const ap_info_stu& record) : record_(record), group_(VlanGroupOf(record.ap_type())) {
    // Runs before ApplyReadOnlyRule, so that rule can switch the controls back off.
    OnEnableClicked(record_.vlan_en() != 0);
    state_.manage = std::to_string(record_.vlan_id());
    state_.wlan = std::to_string(record_.vlan_id_wlan());
    state_.port = std::to_string(record_.vlan_id_lan());
    state_.pvid = std::to_string(record_.vlan_pvid());
    state_.lan3 = std::to_string(record_.vlan_id_lan3());
    state_.lan4 = std::to_string(record_.vlan_id_lan4());
    // May replace state_.port through a trunk handler, so it must run before the snapshot.
    ShowGroupFields();
    ApplyReadOnlyRule();
    // Taken after every opening step, so Untouched compares with what the controls first showed.
    opened_ = state_;
}

void CVlanForm::ShowGroupFields() {
    for (C c : {C::kPvid, C::kPort, C::kLan3, C::kLan4, C::kTrunkLan1, C::kTrunkLan2, C::kTrunkLabel}) {
        Flags(c).visible = false;
    }
    // Type 21 shares the trunk logic, but its trunk controls are hidden again below and its label
    // is "LAN".
    const bool trunk = group_ == VlanGroup::kTrunk || group_ == VlanGroup::kType21;
    Flags(C::kPvid).visible = group_ != VlanGroup::kOther;
    Flags(C::kPort).visible = group_ == VlanGroup::kFourPort || group_ == VlanGroup::kOnePort || trunk;
    Flags(C::kLan3).visible = Flags(C::kLan4).visible = group_ == VlanGroup::kFourPort;
    state_.portLabel = group_ == VlanGroup::kOnePort ? CPE_TR("LAN") : CPE_TR("LAN2");
    if (trunk) {
        Flags(C::kTrunkLan1).visible = Flags(C::kTrunkLan2).visible = Flags(C::kTrunkLabel).visible = true;
        // A report of LAN1 or of neither port opens on LAN1.
        if (ReportedTrunkPort(record_.trunk_port()) == TrunkPort::kLan2) {
            OnTrunkLan2Clicked();
        } else {
            OnTrunkLan1Clicked();
        }
    }
    if (group_ == VlanGroup::kType21) {
        Flags(C::kTrunkLan1).visible = Flags(C::kTrunkLan2).visible = Flags(C::kTrunkLabel).visible = false;
        state_.portLabel = CPE_TR("LAN");
    }
}

void CVlanForm::ApplyReadOnlyRule() {
    // The AP work mode or a model in kAnyWorkMode keeps the tab editable; otherwise even the
    // Enable box is disabled.
    if (record_.work_mode() == kWorkModeAp || TypeIn(kAnyWorkMode, record_.ap_type())) {
        return;
    }
    Flags(C::kEnable).enabled = false;
    for (C c : kEditable) {
        Flags(c).enabled = false;
    }
}

void CVlanForm::OnEnableClicked(bool checked) {
    state_.enabled = checked;
    for (C c : kEditable) {
        Flags(c).enabled = checked;
    }
}

// With LAN1 as trunk, the port edit holds LAN2's identifier; WriteTrunk puts the management
// identifier on LAN1.
void CVlanForm::OnTrunkLan1Clicked() {
    state_.trunk = TrunkPort::kLan1;
    state_.portLabel = CPE_TR("LAN2");
    state_.port = std::to_string(record_.vlan_id_lan2());
}

void CVlanForm::OnTrunkLan2Clicked() {
    state_.trunk = TrunkPort::kLan2;
    state_.portLabel = CPE_TR("LAN1");
    state_.port = std::to_string(record_.vlan_id_lan());
}

std::optional<TabRefusal> CVlanForm::Collect(VlanTabResult& result) const {
    result = VlanTabResult{};
    VlanPayload payload = VlanBlockOf(record_);
    VlanExtension extension = VlanExtensionOf(record_);
    // A disabled tab writes only this byte and keeps every identifier as reported.
    payload[kEnable] = state_.enabled ? 1 : 0;
    if (state_.enabled) {
        // Runs before the Untouched test, so an enabled, untouched tab with a reported identifier
        // outside 1 to 4094 is still refused.
        if (auto refusal = CollectGroup(payload, extension)) {
            return refusal;
        }
    }
    if (Untouched()) {
        // The trunk rule writes the management identifier into the trunk port's identifier; a
        // device set up elsewhere may report another one there, which an untouched tab keeps.
        payload = VlanBlockOf(record_);
        extension = VlanExtensionOf(record_);
    }
    const bool extended = InVlanExtensionSet(record_.ap_type());
    // Extension bytes count only for models in the extension set; for other models, edits there
    // never mark the tab changed.
    result.changed = payload != VlanBlockOf(record_) || (extended && extension != VlanExtensionOf(record_));
    // Cleared after the comparison, so its reported value never makes the tab changed.
    payload[kVlanPayloadWithIp] = 0;
    result.payload = payload;
    result.extension = extension;
    return std::nullopt;
}

bool CVlanForm::Untouched() const {
    // The port label follows the group and the trunk choice, so it is no control of its own.
    const VlanTabState& a = state_;
    const VlanTabState& b = opened_;
    return a.enabled == b.enabled && a.trunk == b.trunk && a.manage == b.manage && a.wlan == b.wlan &&
           a.pvid == b.pvid && a.port == b.port && a.lan3 == b.lan3 && a.lan4 == b.lan4;
}

std::optional<TabRefusal> CVlanForm::CollectGroup(VlanPayload& payload, VlanExtension& extension) const {
    std::optional<TabRefusal> refusal = CheckId(state_.manage, CPE_TR("VLAN"), C::kManage);
    if (!refusal) {
        refusal = CheckId(state_.wlan, CPE_TR("WLAN"), C::kWlan);
    }
    // PVID is checked only for extension-set models, although any group except kOther writes it
    // below.
    if (!refusal && InVlanExtensionSet(record_.ap_type())) {
        refusal = CheckId(state_.pvid, CPE_TR("PVID"), C::kPvid);
    }
    if (!refusal && (group_ == VlanGroup::kTrunk || group_ == VlanGroup::kType21)) {
        // The refusal names the port by its current label, "LAN1" or "LAN2" (or "LAN" for type
        // 21).
        refusal = CheckId(state_.port, state_.portLabel, C::kPort);
    }
    if (!refusal && group_ == VlanGroup::kFourPort) {
        refusal = CheckId(state_.port, CPE_TR("LAN2"), C::kPort);
        if (!refusal) {
            refusal = CheckId(state_.lan3, CPE_TR("LAN3"), C::kLan3);
        }
        if (!refusal) {
            refusal = CheckId(state_.lan4, CPE_TR("LAN4"), C::kLan4);
        }
    }
    if (refusal) {
        return refusal;
    }
    Put(payload, kManageId, state_.manage);
    Put(payload, kWlanId, state_.wlan);
    if (group_ != VlanGroup::kOther) {
        Put(extension, kPvid, state_.pvid);
    }
    switch (group_) {
    case VlanGroup::kFourPort:
        Put(extension, kLan3Id, state_.lan3);
        Put(extension, kLan4Id, state_.lan4);
        // Four-port models also write LAN2 at the block's LAN field, as one-port models do.
        [[fallthrough]];
    case VlanGroup::kOnePort:
        Put(payload, kLanId, state_.port);
        break;
    case VlanGroup::kTrunk:
    case VlanGroup::kType21:
        WriteTrunk(payload, extension);
        break;
    default:
        break;
    }
    return std::nullopt;
}

void CVlanForm::WriteTrunk(VlanPayload& payload, VlanExtension& extension) const {
    // The port the tab opened with keeps the device's own byte, whichever spelling (or value) it
    // reported; only the operator's choice of the other port writes the character.
    const bool chosen = state_.trunk != opened_.trunk;
    if (state_.trunk == TrunkPort::kLan1) {
        if (chosen) {
            extension[kTrunk] = kTrunkLan1Char;
        }
        // Trunk on LAN1, manage "100" and port "200" write 200 to LAN2 and 100 to the block's LAN
        // field.
        Put(extension, kLan2Id, state_.port);
        Put(payload, kLanId, state_.manage);
    } else if (state_.trunk == TrunkPort::kLan2) {
        if (chosen) {
            extension[kTrunk] = kTrunkLan2Char;
        }
        Put(payload, kLanId, state_.port);
        Put(extension, kLan2Id, state_.manage);
    }
}

} // namespace cpe
