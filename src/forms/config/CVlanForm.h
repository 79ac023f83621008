#pragma once

#include "forms/config/pending_save.h"
#include "forms/rules/tab_refusal.h"
#include "forms/rules/wireless_controls.h" // ControlFlags
#include "link/ap_info.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace cpe {

enum class VlanControl : int {
    kEnable,
    kManage,
    kWlan,
    kPvid,
    kPort, // the port edit; its label changes with the group and the trunk port
    kLan3,
    kLan4,
    kTrunkLan1,
    kTrunkLan2,
    kTrunkLabel,
    kCount
};
inline constexpr std::size_t kVlanControlCount = static_cast<std::size_t>(VlanControl::kCount);

// Which fields a model shows besides the check box, "Manage VLAN" and "WLAN".
enum class VlanGroup { kFourPort, kOnePort, kPvidOnly, kTrunk, kType21, kOther };
VlanGroup VlanGroupOf(int apType);

enum class TrunkPort { kNone, kLan1, kLan2 };
// The port a reported trunk byte names; kNone for a byte that names neither.
TrunkPort ReportedTrunkPort(std::uint8_t reported);

struct VlanTabState {
    bool enabled = false;
    std::string manage, wlan, pvid, port, lan3, lan4; // digits
    TrunkPort trunk = TrunkPort::kNone;
    const char* portLabel = "LAN2"; // English key
};

struct VlanTabResult {
    VlanPayload payload{};
    VlanExtension extension{};
    bool changed = false;
};

// The VLAN tab without its widgets: which identifiers a model shows, the trunk port choice, the
// read-only rule for devices that are not access points, the identifier checks and the request
// with its extension, echoing every byte the tab does not edit. A tab the operator left as it
// opened sends the reported bytes back unchanged and is not changed, even where the trunk rule
// would derive a port identifier that differs from the report.
class CVlanForm {
public:
    static constexpr int kMinId = 1;
    static constexpr int kMaxId = 4094;

    explicit CVlanForm(const ap_info_stu& record);

    VlanTabState& state() { return state_; }
    const VlanTabState& state() const { return state_; }
    const ControlFlags& flags(VlanControl control) const { return flags_[Index(control)]; }
    VlanGroup group() const { return group_; }

    void OnEnableClicked(bool checked);
    void OnTrunkLan1Clicked();
    void OnTrunkLan2Clicked();

    std::optional<TabRefusal> Collect(VlanTabResult& result) const;

private:
    static std::size_t Index(VlanControl c) { return static_cast<std::size_t>(c); }
    ControlFlags& Flags(VlanControl c) { return flags_[Index(c)]; }
    void ShowGroupFields();
    void ApplyReadOnlyRule();
    std::optional<TabRefusal> CollectGroup(VlanPayload& payload, VlanExtension& extension) const;
    void WriteTrunk(VlanPayload& payload, VlanExtension& extension) const;
    bool Untouched() const;

    ap_info_stu record_;
    VlanGroup group_;
    VlanTabState state_;
    VlanTabState opened_; // what the controls showed before the operator touched them
    std::array<ControlFlags, kVlanControlCount> flags_{};
};

} // namespace cpe
