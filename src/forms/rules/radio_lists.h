#pragma once

#include <optional>
#include <string>
#include <vector>

// The drop-down lists of the wireless settings as plain rows: what a device of a type, band and
// country is offered, and which row is selected. A row's key is shown through the language
// lookup (channel numbers have no pack entry and show as they are); its data is the device code.
namespace cpe {

struct ComboItem {
    std::string key;
    int data = 0;
    bool operator==(const ComboItem&) const = default;
};

struct ComboList {
    std::vector<ComboItem> items;
    int selected = -1; // position, -1 for none

    int FindData(int data) const; // position of the first row with this data, or -1
    std::optional<int> SelectedData() const;
    bool HasSelection() const { return selected >= 0 && selected < static_cast<int>(items.size()); }
    std::vector<int> Data() const;
    void Add(std::string key, int data) { items.push_back({std::move(key), data}); }
};

// Codes of the radio fields.
namespace radio_code {
inline constexpr int kBw20 = 0, kBw40 = 1, kBwAuto = 2, kBw80 = 3, kBw10 = 4, kBw30 = 5, kBw50 = 6, kBw60 = 7;
inline constexpr int kMode24bgn = 4;
inline constexpr int kChannelAuto = 0;
inline constexpr int kExtensionBelow = 0, kExtensionAbove = 1, kExtensionNone = 2;
inline constexpr int kSecureNone = 0, kSecureWep = 1, kSecureWpaPsk = 2, kSecureWpa2Psk = 3,
                     kSecureMixedPsk = 4, kSecureWpa = 5, kSecureWpa2 = 6;
// The data of the extra row that stands for the mode the device reports when the list does not
// offer it: outside the byte's range, so no mode code can take it.
inline constexpr int kSecureAsReported = 0x100;
} // namespace radio_code

// The country list: every entry's name in table order, data = entry index; `entry` selected.
ComboList CountryList(std::optional<int> entry);

// The entry the channel list is built from when the device reports a country code that has no
// entry: the entry of code index 0, which is also what an unmatched entry maps back to.
int FallbackCountryEntry();

ComboList NetworkModeList(int apType, int rfType, int wanted);
ComboList BandwidthList(int apType, int rfType, int networkMode, int wanted);
// The bridge wizard's bandwidth list: the same codes, its own table (no "Auto" where a station
// cannot follow the access point's width).
ComboList BridgeBandwidthList(int apType, int rfType, int networkMode, int wanted);
// The language key of a security mode code (0 to 6); "" outside.
const char* SecurityModeKey(int code);
// All seven modes with `wanted` selected by position; the restricted set loses "WPA2", "WPA" and
// "WEP" (a removed mode leaves nothing selected).
ComboList SecurityList(int apType, int wanted);
// When `list` has no row for the reported mode: one more row that names it as the device's own,
// selected, so that nobody's network changes security unless the operator picks another row.
void AddReportedSecurity(ComboList& list, int reportedMode);
// Whose leave-out rules a channel list follows: the "Test" country's extra cuts differ between
// the wireless tab and the bridge wizard.
enum class ChannelRules { kWirelessTab, kBridgeWizard };

// The channels of a country entry for the device and bandwidth, with the regulatory leave-outs.
ComboList ChannelList(int entry, int apType, int rfType, int bandwidth, bool dfs, int wanted,
                      ChannelRules rules = ChannelRules::kWirelessTab);
// True when the channel-list rules leave `channel` out for this country and device.
bool ChannelLeftOut(int entry, int apType, int channel, bool dfs,
                    ChannelRules rules = ChannelRules::kWirelessTab);

struct ExtensionList {
    ComboList list;
    std::optional<bool> enabled; // nullopt: the list keeps its enabled state
};
// The extension channel of a 2.4 GHz 40 MHz pair; `channelCount` is the number of rows of the
// channel list, `wanted` the reported expand_channel (2 counts as 0).
ExtensionList BuildExtensionList(int apType, int channel, int channelCount, int rfType, int networkMode,
                                 int bandwidth, int wanted);

} // namespace cpe
