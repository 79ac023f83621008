#pragma once

#include "forms/requests/wireless_payload.h"
#include "forms/rules/address_rules.h" // RuleMessage
#include "forms/rules/wireless_controls.h"
#include "link/ap_info.h"

#include <optional>
#include <string>

namespace cpe {

// Why Save refused: the message key (with the power range when it is the range message), where
// the focus goes, and whether the box shows the application's title.
struct WirelessRefusal {
    RuleMessage message = nullptr;
    WirelessControl focus = WirelessControl::kSsid;
    bool applicationCaption = false;
    std::optional<std::pair<int, int>> range;

    // The text the operator sees: translated, with the range filled in.
    std::string OperatorText() const;
};

// The wireless tab without its widgets: opened from a device record, it offers what the device
// and its country allow, follows the operator's choices, and on Save checks the entries in their
// order and builds the wireless request, echoing every byte it does not edit.
class CWirelessSetForm {
public:
    explicit CWirelessSetForm(const ap_info_stu& record);

    const ap_info_stu& record() const { return record_; }
    int apType() const { return record_.ap_type(); }
    bool is24GHz() const { return record_.rf_type() == 0; }

    WirelessTabState& state() { return state_; }
    const WirelessTabState& state() const { return state_; }
    const ControlFlags& flags(WirelessControl control) const;

    // Selection changes (position in the list) and clicks, as the tab handles them.
    void OnCountrySelected(int position);
    void OnChannelSelected(int position);
    void OnNetworkModeSelected(int position);
    void OnBandwidthSelected(int position);
    void OnSecuritySelected(int position);
    void OnDfsClicked(bool checked);
    void OnCipherChecked(PskCipher cipher);

    // The selected security mode ("None" when nothing is selected).
    int SecurityMode() const;

    // The checks of Save in their order; the first refusal, or nullopt.
    std::optional<WirelessRefusal> Check() const;
    // The request from the current entries (call after Check passed).
    WirelessRequest BuildRequest() const;
    // Save's collector: Check, then BuildRequest.
    bool Collect(WirelessRequest& request, WirelessRefusal& refusal) const;

private:
    ControlFlags& Flags(WirelessControl control);
    void OpenPages();
    void Open();
    void ApplyWorkModeLimits();
    void ApplySecuritySwitch();
    void RebuildChannels(int bandwidth, bool dfs);
    void RebuildExtension(int networkMode, int bandwidth, int wanted);
    int CurrentBandwidth() const;
    std::optional<int> CountryEntry() const;
    bool DfsApplies() const;
    std::optional<WirelessRefusal> CheckSecurity() const;
    void WriteSecurity(WirelessPayload& payload) const;
    std::uint8_t ExtensionChannelValue() const;

    ap_info_stu record_;
    WirelessTabState state_;
    std::array<ControlFlags, kWirelessControlCount> flags_{};
};

} // namespace cpe
