/*
 * Builds the combo contents and selections for the wireless pages: country, network mode,
 * bandwidth, security, channel and extension channel lists. Bandwidth choices come from row
 * tables. The first row listing the type, or the catch-all last row, gives the base codes, and
 * that row's extras add codes for a matching network mode. Channel lists parse the radio tables'
 * text for the country, then drop DFS or test-only channels by type, page and DFS box. Select then
 * picks the wanted data, or a fixed fallback index.
 */
#include "forms/rules/radio_lists.h"

#include "forms/rules/device_type_sets.h"
#include "forms/rules/radio_tables.h"
#include "lang/language.h"

#include <algorithm>
#include <array>
#include <span>

namespace cpe {
namespace {

using namespace radio_code;

// Network modes added to the three 5 GHz base modes, by type.
constexpr std::array kAcTypes = {10,  11,  14,  15,  18,  19,  20,  23,  24,  25,  268, 269,
                                 270, 272, 273, 274, 277, 278, 279, 280, 282, 283, 284, 285};
// These types get 11ac but lose 11n, which NetworkModeList erases.
constexpr std::array kAcWithoutNTypes = {13, 22, 271, 281};
constexpr std::array kAxTypes = {81, 287};

// Extra bandwidth codes a row adds only when the network mode equals networkMode.
struct BandwidthExtra {
    int networkMode;
    std::span<const int> codes;
};

struct BandwidthRow {
    std::span<const int> types; // empty: every type no earlier row has
    std::span<const int> codes;
    std::span<const BandwidthExtra> extras;
};

constexpr std::array kWideTypes = {10, 11, 268, 269, 270, 284};
constexpr std::array kNarrowTypes = {6, 8, 9, 265, 266, 267};
constexpr std::array kAcOnlyTypes = {13, 22, 271, 281};
constexpr std::array k80Types = {14,  15,  18,  19,  20,  23,  24,  25,  81,  272,
                                 273, 274, 277, 278, 279, 280, 282, 283, 285, 287};

constexpr std::array kWideCodes = {kBwAuto, kBw10, kBw20, kBw30, kBw40};
constexpr std::array kWideAcCodes = {kBw50, kBw60, kBw80};
constexpr std::array kAuto20Codes = {kBwAuto, kBw20};
constexpr std::array k40Codes = {kBw40};
constexpr std::array k40And80Codes = {kBw40, kBw80};
constexpr std::array k80Codes = {kBw80};
constexpr std::array kDefaultCodes = {kBwAuto, kBw20, kBw40};

constexpr std::array kWideExtras = {BandwidthExtra{2, kWideAcCodes}};
constexpr std::array kAcOnlyExtras = {BandwidthExtra{1, k40Codes}, BandwidthExtra{2, k40And80Codes}};
constexpr std::array k80Extras = {BandwidthExtra{2, k80Codes}, BandwidthExtra{4, k80Codes}};

// Order matters because the first matching row wins, and the empty-type catch-all must stay last.
// For example, type 81 falls through to the 80 MHz row: Auto, 20 and 40, plus 80 in modes 2 and 4.
constexpr std::array<BandwidthRow, 5> kBandwidthRows = {{
    {kWideTypes, kWideCodes, kWideExtras},
    {kNarrowTypes, kWideCodes, {}},
    {kAcOnlyTypes, kAuto20Codes, kAcOnlyExtras},
    {k80Types, kDefaultCodes, k80Extras},
    {{}, kDefaultCodes, {}},
}};

// The bridge rows put the narrow types first with codes that omit Auto. Their WEP family row
// offers 20 and 40, plus 80 only in mode 2.
constexpr std::array kBridgeNarrowCodes = {kBw10, kBw20, kBw30, kBw40};
constexpr std::array kBridge20And40Codes = {kBw20, kBw40};
constexpr std::array kBridge80Extras = {BandwidthExtra{2, k80Codes}};
constexpr std::array kBridge24Codes = {kBw20};
// In 2.4 GHz, bridge modes 3 and 4 get Auto, 20 and 40, and every other mode gets 20 only.
constexpr std::array kBridge24WideModes = {3, 4};

// Not constexpr: the WEP family is listed in device_type_sets.
const std::array<BandwidthRow, 5> kBridgeBandwidthRows = {{
    {kNarrowTypes, kBridgeNarrowCodes, {}},
    {kWideTypes, kWideCodes, kWideExtras},
    {kAcOnlyTypes, kAuto20Codes, kAcOnlyExtras},
    {BridgeWepTypes(), kBridge20And40Codes, kBridge80Extras},
    {{}, kBridge20And40Codes, {}},
}};

// AddBandwidth indexes this array by code, so each kBw constant's value must equal the position of
// its label here.
constexpr std::array kBandwidthKeys = {CPE_TR("20MHz"), CPE_TR("40MHz"), CPE_TR("Auto"),  CPE_TR("80MHz"),
                                       CPE_TR("10MHz"), CPE_TR("30MHz"), CPE_TR("50MHz"), CPE_TR("60MHz")};

// The position is the security mode code. SecurityList and SecurityModeKey both rely on this.
constexpr std::array kSecurityKeys = {
    CPE_TR("None"), CPE_TR("WEP"), CPE_TR("WPA-PSK"), CPE_TR("WPA2-PSK"), CPE_TR("Mixed WPA/WPA2-PSK"),
    CPE_TR("WPA"),  CPE_TR("WPA2")};

// The "Test" country keeps these channels only for the types that can use them.
constexpr std::array kTestOnlyChannels = {8, 179, 181, 188};
// In the Test country, these types lose the test-only channels in the tab's lists.
constexpr std::array kTestLimitedTypes = {10, 11, 13, 22, 268, 269, 270, 271, 281, 284};
// The bridge wizard's lists keep them for 22 and 281, and cut three more for the DFS types.
constexpr std::array kBridgeTestLimitedTypes = {10, 11, 13, 268, 269, 270, 271, 284};
// In the bridge wizard, wireless-extension types in the Test country also lose these three
// channels.
constexpr std::array kBridgeTestDfsChannels = {120, 124, 128};

// Outside the Test country, 52 to 64 are always left out. 100 to 144 stay only for
// wireless-extension types with DFS ticked.
constexpr int kDfsLowFirst = 52, kDfsLowLast = 64;
constexpr int kDfsHighFirst = 100, kDfsHighLast = 144;
constexpr int kExtensionOffset = 4;

// Example: wanted is absent and the fallback is 2. With three items, index 2 is selected; with two
// items, the selection is -1.
void Select(ComboList& list, int wanted, int fallback) {
    const int at = list.FindData(wanted);
    list.selected = at >= 0 ? at : (fallback < static_cast<int>(list.items.size()) ? fallback : -1);
}

void AddBandwidth(ComboList& list, int code) {
    list.Add(kBandwidthKeys[static_cast<std::size_t>(code)], code);
}

// The codes of the first row that lists the type (or of the catch-all row), then its extras for
// the network mode.
void AddRowCodes(ComboList& list, std::span<const BandwidthRow> rows, int apType, int networkMode) {
    // The result is used without an end check because the catch-all row's empty type list matches
    // every type.
    const auto row = std::find_if(rows.begin(), rows.end(), [apType](const BandwidthRow& r) {
        return r.types.empty() || TypeIn(r.types, apType);
    });
    for (int code : row->codes) {
        AddBandwidth(list, code);
    }
    for (const BandwidthExtra& extra : row->extras) {
        if (extra.networkMode == networkMode) {
            for (int code : extra.codes) {
                AddBandwidth(list, code);
            }
        }
    }
}

} // namespace

// Returns the position of the first item with this data, or -1.
int ComboList::FindData(int data) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].data == data) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::optional<int> ComboList::SelectedData() const {
    if (!HasSelection()) {
        return std::nullopt;
    }
    return items[static_cast<std::size_t>(selected)].data;
}

std::vector<int> ComboList::Data() const {
    std::vector<int> data;
    for (const ComboItem& item : items) {
        data.push_back(item.data);
    }
    return data;
}

// Items follow the table order, so an entry number equals its item position. It is selected only
// when FindCountry accepts it.
ComboList CountryList(std::optional<int> entry) {
    ComboList list;
    const std::span<const CountryEntry> table = CountryTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        list.Add(table[i].name, static_cast<int>(i));
    }
    list.selected = entry && FindCountry(*entry) ? *entry : -1;
    return list;
}

int FallbackCountryEntry() {
    // Worked out once on first use: the entry of country code 0, or entry 0 when there is none.
    static const int entry = CountryEntryForCode(0).value_or(0);
    return entry;
}

ComboList NetworkModeList(int apType, int rfType, int wanted) {
    ComboList list;
    if (rfType == 0) {
        // Data codes are not positions. For example, "11b/g" carries data 0 at position 2.
        list.items = {{CPE_TR("11b"), 1}, {CPE_TR("11g"), 2}, {CPE_TR("11b/g"), 0}, {CPE_TR("11b/g/n"), 4}};
    } else {
        list.items = {{CPE_TR("11a"), 0}, {CPE_TR("11n"), 3}, {CPE_TR("11a/n"), 1}};
        if (TypeIn(kAcTypes, apType)) {
            list.Add(CPE_TR("11ac"), 2);
        } else if (TypeIn(kAcWithoutNTypes, apType)) {
            list.Add(CPE_TR("11ac"), 2);
            // Removes "11n" at position 1, leaving 11a, 11a/n and 11ac.
            list.items.erase(list.items.begin() + 1);
        } else if (TypeIn(kAxTypes, apType)) {
            list.Add(CPE_TR("11ac"), 2);
            list.Add(CPE_TR("11ax"), 4);
        }
    }
    // The fallback position 2 is 11b/g in 2.4 GHz, 11a/n for plain 5 GHz types, and 11ac for the
    // types without 11n.
    Select(list, wanted, 2);
    return list;
}

ComboList BandwidthList(int apType, int rfType, int networkMode, int wanted) {
    ComboList list;
    if (rfType == 0) {
        // Modes 0 to 2 offer 20 MHz only, and 3 and 4 offer Auto, 20 and 40. Any other mode leaves
        // the list empty, with the selection at -1.
        if (networkMode >= 0 && networkMode <= 2) {
            AddBandwidth(list, kBw20);
        } else if (networkMode == 3 || networkMode == 4) {
            for (int code : kDefaultCodes) {
                AddBandwidth(list, code);
            }
        }
    } else {
        AddRowCodes(list, kBandwidthRows, apType, networkMode);
    }
    Select(list, wanted, 0);
    return list;
}

ComboList BridgeBandwidthList(int apType, int rfType, int networkMode, int wanted) {
    ComboList list;
    if (rfType == 0) {
        const bool wide = TypeIn(kBridge24WideModes, networkMode);
        for (int code : wide ? std::span<const int>(kDefaultCodes) : std::span<const int>(kBridge24Codes)) {
            AddBandwidth(list, code);
        }
    } else {
        AddRowCodes(list, kBridgeBandwidthRows, apType, networkMode);
    }
    Select(list, wanted, 0);
    return list;
}

const char* SecurityModeKey(int code) {
    return code >= 0 && code < static_cast<int>(kSecurityKeys.size())
               ? kSecurityKeys[static_cast<std::size_t>(code)]
               : "";
}

ComboList SecurityList(int apType, int wanted) {
    ComboList list;
    for (std::size_t i = 0; i < kSecurityKeys.size(); ++i) {
        list.Add(kSecurityKeys[i], static_cast<int>(i));
    }
    // Items are added in code order, so wanted is used directly as the position.
    list.selected = wanted >= 0 && wanted < static_cast<int>(list.items.size()) ? wanted : -1;
    // Restricted types drop WEP, WPA and WPA2, and the selection is found again by data. For
    // example, wanted 3 (WPA2-PSK) moves to position 2, while wanted 5 (WPA) becomes -1.
    if (InRestrictedSet(apType)) {
        const std::optional<int> kept = list.SelectedData();
        std::erase_if(list.items, [](const ComboItem& item) {
            return item.data == kSecureWep || item.data == kSecureWpa || item.data == kSecureWpa2;
        });
        list.selected = kept ? list.FindData(*kept) : -1;
    }
    return list;
}

// Adds a placeholder only when the reported mode is not offered, as with a restricted type
// reporting WEP. The placeholder is selected.
void AddReportedSecurity(ComboList& list, int reportedMode) {
    if (list.FindData(reportedMode) >= 0) {
        return;
    }
    const char* key = CPE_TR("Security reported by the device");
    if (reportedMode == kSecureWep) {
        key = CPE_TR("WEP (reported by the device)");
    } else if (reportedMode == kSecureWpa) {
        key = CPE_TR("WPA (reported by the device)");
    } else if (reportedMode == kSecureWpa2) {
        key = CPE_TR("WPA2 (reported by the device)");
    }
    // The item carries kSecureAsReported, not the reported code, so the caller can tell it apart
    // from a real choice.
    list.Add(key, kSecureAsReported);
    list.selected = static_cast<int>(list.items.size()) - 1;
}

// Example outside the Test country: channel 56 is always left out. Channel 100 stays only for a
// wireless-extension type with dfs true.
bool ChannelLeftOut(int entry, int apType, int channel, bool dfs, ChannelRules rules) {
    if (!IsTestCountry(entry)) {
        if (channel >= kDfsLowFirst && channel <= kDfsLowLast) {
            return true;
        }
        return channel >= kDfsHighFirst && channel <= kDfsHighLast &&
               !(InWirelessExtensionSet(apType) && dfs);
    }
    if (rules == ChannelRules::kBridgeWizard) {
        return (TypeIn(kBridgeTestLimitedTypes, apType) && TypeIn(kTestOnlyChannels, channel)) ||
               (InWirelessExtensionSet(apType) && TypeIn(kBridgeTestDfsChannels, channel));
    }
    return TypeIn(kTestLimitedTypes, apType) && TypeIn(kTestOnlyChannels, channel);
}

ComboList ChannelList(int entry, int apType, int rfType, int bandwidth, bool dfs, int wanted,
                      ChannelRules rules) {
    ComboList list;
    // An unknown entry is swapped for the fallback before the channel text is looked up, so the
    // table lookups see a known country.
    if (!FindCountry(entry)) {
        entry = FallbackCountryEntry();
    }
    for (int channel : ParseChannelList(ChannelListText(bandwidth, entry, apType, rfType))) {
        if (!ChannelLeftOut(entry, apType, channel, dfs, rules)) {
            list.Add(channel == kChannelAuto ? CPE_TR("Auto") : std::to_string(channel), channel);
        }
    }
    Select(list, wanted, 0);
    return list;
}

ExtensionList BuildExtensionList(int apType, int channel, int channelCount, int rfType, int networkMode,
                                 int bandwidth, int wanted) {
    ExtensionList result;
    if (InMinimalSet(apType)) {
        return result;
    }
    ComboList& list = result.list;
    // An extension channel exists only in 2.4 GHz 11b/g/n with a bandwidth other than 20 MHz.
    // Otherwise the list stays empty and disabled.
    if (rfType != 0 || networkMode != kMode24bgn || bandwidth == kBw20) {
        result.enabled = false;
        return result;
    }
    result.enabled = true;
    if (channel == kChannelAuto) {
        result.enabled = false;
    } else if (channel >= 1 && channel <= kExtensionOffset) {
        list.Add(std::to_string(channel + kExtensionOffset), kExtensionAbove);
    } else if (channel >= kExtensionOffset + 1 && channel <= channelCount - kExtensionOffset - 1) {
        list.Add(std::to_string(channel - kExtensionOffset), kExtensionBelow);
        list.Add(std::to_string(channel + kExtensionOffset), kExtensionAbove);
    } else {
        list.Add(std::to_string(channel - kExtensionOffset), kExtensionBelow);
    }
    // A single choice is always selected. An automatic channel leaves the list empty and disabled.
    if (list.items.size() == 1) {
        list.selected = 0;
    } else if (list.items.size() == 2) {
        // wanted is taken as a position, with kExtensionNone meaning 0. Any value other than 0 or
        // 1 leaves the selection at -1.
        const int position = wanted == kExtensionNone ? 0 : wanted;
        list.selected = position == 0 || position == 1 ? position : -1;
    }
    return result;
}

} // namespace cpe
