/*
 * Tests the radio rule tables and the combo lists built from them. These include the country table
 * and its two-way mapping to device code indexes, the channel-plan row per country, the device
 * type sets, and the channel, network mode, bandwidth, security, extension channel and country
 * lists. Each list builder takes a device type, the current radio settings and a wanted value. It
 * returns items with data codes plus a selected index, so the cases check both what is offered and
 * which item is chosen when the wanted value is missing.
 */
#include "forms/rules/device_type_sets.h"
#include "forms/rules/radio_lists.h"
#include "forms/rules/radio_tables.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

using Ints = std::vector<int>;

TEST(CountryTableTest, EntriesKeepTheirOrderCodesAndSpelling) {
    ASSERT_EQ(CountryTable().size(), 42u);
    struct Row {
        int entry;
        const char* code;
        const char* name;
    };
    for (const Row& row :
         {Row{0, "AU", "Australia"}, Row{6, "CZ", "CzechRepublic"}, Row{25, "ZA", "South Afica"},
          Row{30, "AE", "United Arab Emirates"}, Row{31, "US", "United States"}, Row{39, "AUT", "Austria"},
          Row{40, "CHL", "Chile"}, Row{41, "Test", "Test"}}) {
        EXPECT_STREQ(CountryTable()[row.entry].code, row.code);
        EXPECT_STREQ(CountryTable()[row.entry].name, row.name);
    }
    // FindCountry returns null for any entry outside 0 to 41 rather than clamping it.
    EXPECT_EQ(FindCountry(42), nullptr);
    EXPECT_EQ(FindCountry(-1), nullptr);
    EXPECT_TRUE(IsTestCountry(41));
    EXPECT_FALSE(IsTestCountry(31));
}

TEST(CountryCodeTest, CodeIndexToEntry) {
    struct Case {
        int codeIndex;
        std::optional<int> entry;
    };
    for (const Case& c :
         {Case{0, 4}, Case{1, 31}, Case{2, 8}, Case{26, 3}, Case{44, 0}, Case{49, 25}, Case{59, 39},
          Case{60, 40}, Case{61, 41}, Case{7, std::nullopt}, Case{24, std::nullopt}, Case{30, std::nullopt},
          Case{43, std::nullopt}, Case{62, std::nullopt}, Case{255, std::nullopt}, Case{256, std::nullopt},
          Case{-1, std::nullopt}}) {
        // Code indexes with no country give nullopt. This includes gaps inside the range such as
        // 7, 24, 30 and 43, and values past 61, at 255 or 256, or negative.
        EXPECT_EQ(CountryEntryForCode(c.codeIndex), c.entry) << c.codeIndex;
    }
    // CountryCodeText gives the code of the entry a code index maps to, so 61 gives entry 41's
    // "Test", and gives an empty string where no entry exists.
    EXPECT_EQ(CountryCodeText(61), "Test");
    EXPECT_EQ(CountryCodeText(62), "");
}

TEST(CountryCodeTest, EntryToCodeIndexAndBack) {
    struct Case {
        int entry;
        int codeIndex;
    };
    for (const Case& c : {Case{0, 44}, Case{4, 0}, Case{31, 1}, Case{39, 59}, Case{40, 60}, Case{41, 61},
                          Case{42, 0}, Case{-3, 0}}) {
        // Entries outside the table map to code index 0, which maps back to entry 4, the same
        // value FallbackCountryEntry returns.
        EXPECT_EQ(CodeIndexForCountry(c.entry), c.codeIndex) << c.entry;
    }
    // Every entry's code is in the code table, so an entry survives the way to the device and back.
    for (int entry = 0; entry < kCountryEntryCount; ++entry) {
        EXPECT_EQ(CountryEntryForCode(CodeIndexForCountry(entry)), entry);
    }
}

TEST(ChannelPlanTest, RowRule) {
    for (int entry : {1, 14, 16, 18, 19, 30, 33}) {
        EXPECT_EQ(ChannelPlanRowFor(entry), 1) << entry;
    }
    for (int entry : {6, 7, 8, 9, 10, 21, 22, 26, 29, 34, 35, 36, 37}) {
        EXPECT_EQ(ChannelPlanRowFor(entry), 0) << entry;
    }
    // Only entry 41, the Test country, gets row 3; every other checked entry falls in row 0, 1 or
    // 2.
    EXPECT_EQ(ChannelPlanRowFor(41), 3);
    for (int entry : {0, 2, 3, 4, 5, 31, 38, 40}) {
        EXPECT_EQ(ChannelPlanRowFor(entry), 2) << entry;
    }
}

TEST(ChannelPlanTest, ListTextsIgnoreHalfMarks) {
    // Trailing letters after a channel number are dropped, so "36l" and "40u" give 36 and 40. An
    // empty text gives an empty list.
    EXPECT_EQ(ParseChannelList("0,36l,40u,149"), (Ints{0, 36, 40, 149}));
    EXPECT_EQ(ParseChannelList(""), Ints{});
}

TEST(DeviceTypeSetsTest, Members) {
    // The sets iterate in ascending order. The channel-plan set is the wireless-extension set plus
    // 13 and 271, and every minimal type is also a restricted type.
    EXPECT_EQ(
        std::vector<int>(WirelessExtensionTypes().begin(), WirelessExtensionTypes().end()),
        (Ints{14, 15, 18, 19, 20, 22, 23, 24, 25, 272, 273, 274, 277, 278, 279, 280, 281, 282, 283, 285}));
    EXPECT_EQ(std::vector<int>(ChannelPlanTypes().begin(), ChannelPlanTypes().end()),
              (Ints{13,  14,  15,  18,  19,  20,  22,  23,  24,  25,  271,
                    272, 273, 274, 277, 278, 279, 280, 281, 282, 283, 285}));
    EXPECT_EQ(std::vector<int>(RestrictedTypes().begin(), RestrictedTypes().end()),
              (Ints{12, 13, 22, 33, 81, 271, 281, 286, 287}));
    EXPECT_EQ(std::vector<int>(MinimalTypes().begin(), MinimalTypes().end()), (Ints{33, 81, 286, 287}));
    EXPECT_EQ(std::vector<int>(RestrictedSsidTypes().begin(), RestrictedSsidTypes().end()),
              (Ints{4, 17, 261, 276}));
    EXPECT_TRUE(InWirelessExtensionSet(281));
    EXPECT_FALSE(InWirelessExtensionSet(284));
    EXPECT_TRUE(InChannelPlanSet(13));
    EXPECT_FALSE(InChannelPlanSet(10));
}

struct ChannelCase {
    const char* name;
    int entry, type, band, bandwidth;
    bool dfs;
    Ints channels;
};

// Each case gives a country entry, device type, band, bandwidth code and DFS flag. The wanted
// channel is -1, so only the offered data codes are compared.
class ChannelListTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelListTest, OffersWhatTheCountryAndDeviceAllow) {
    const ChannelCase& c = GetParam();
    // Data() lists item data codes in order, with 0 as the Auto item where one is offered. By the
    // case names, bandwidth code 0 gives the 20 MHz list, 1 the 40 MHz list and 3 the 80 MHz list,
    // and 165 drops out of the 40 and 80 lists. Code 4 falls back to 20 MHz for type 10 but to the
    // 80 MHz list for type 14.
    EXPECT_EQ(ChannelList(c.entry, c.type, c.band, c.bandwidth, c.dfs, -1).Data(), c.channels);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ChannelListTest, ::testing::Values(
    ChannelCase{"Type12Australia", 0, 12, 0, 0, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    ChannelCase{"Type12UnitedStates", 31, 12, 0, 0, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    ChannelCase{"Type12Canada", 3, 12, 0, 0, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    ChannelCase{"Type5Australia", 0, 5, 0, 0, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    // Outside the channel-plan set: the country lists, 52-64 and 100-144 left out.
    ChannelCase{"Type10Australia20", 0, 10, 1, 0, false, {0, 36, 40, 44, 48, 149, 153, 157, 161, 165}},
    ChannelCase{"Type10AustraliaDfsStillNo100", 0, 10, 1, 0, true, {0, 36, 40, 44, 48, 149, 153, 157, 161, 165}},
    ChannelCase{"Type10Us10MHzUses20", 31, 10, 1, 4, false, {0, 36, 40, 44, 48, 149, 153, 157, 161, 165}},
    ChannelCase{"Type10Us40", 31, 10, 1, 1, false, {0, 36, 40, 44, 48, 149, 153, 157, 161}},
    ChannelCase{"Type10Us80", 31, 10, 1, 3, false, {0, 36, 40, 44, 48, 149, 153, 157, 161}},
    ChannelCase{"Type10Argentina", 1, 10, 1, 0, false, {0, 149, 153, 157, 161, 165}},
    ChannelCase{"Type10Italy40", 35, 10, 1, 1, false, {0, 36, 40, 44, 48}},
    // "Test" keeps 52-64 and 100-140; types 10, 11, 13, 22, ... lose 8, 179, 181, 188.
    ChannelCase{"Type10Test", 41, 10, 1, 0, false,
                {0, 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140,
                 149, 153, 157, 161, 165}},
    ChannelCase{"Type6Test", 41, 6, 1, 0, false,
                {0, 8, 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140,
                 149, 153, 157, 161, 165, 179, 181, 188}},
    // Channel-plan set: the plan row of the country.
    ChannelCase{"Type14UsNoDfs", 31, 14, 1, 0, false, {0, 36, 40, 44, 48, 149, 153, 157, 161, 165}},
    ChannelCase{"Type14UsDfs", 31, 14, 1, 0, true,
                {0, 36, 40, 44, 48, 100, 104, 108, 112, 116, 132, 136, 140, 149, 153, 157, 161, 165}},
    ChannelCase{"Type14GermanyDfs40", 10, 14, 1, 1, true, {0, 36, 40, 44, 48, 100, 104, 108, 112, 116, 132, 136}},
    ChannelCase{"Type14ArgentinaAuto", 1, 14, 1, 2, false, {0, 149, 153, 157, 161, 165}},
    ChannelCase{"Type14Argentina10MHzUses80", 1, 14, 1, 4, false, {0, 149, 153, 157, 161}},
    // Type 13 is in the plan set but not the extension set: DFS never adds 100-144.
    ChannelCase{"Type13UsDfs", 31, 13, 1, 0, true, {0, 36, 40, 44, 48, 149, 153, 157, 161, 165}},
    ChannelCase{"Type13Test80", 41, 13, 1, 3, false,
                {0, 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140,
                 149, 153, 157, 161}},
    ChannelCase{"Type14Test", 41, 14, 1, 0, false,
                {0, 8, 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140,
                 149, 153, 157, 161, 165, 179, 181, 188}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ChannelListSelectionTest, WantedChannelOrFirst) {
    // Channel 6 sits at index 6 because Auto holds index 0. Channel 13 is not in the US type 5
    // list of 0 to 11, so selection falls back to index 0.
    EXPECT_EQ(ChannelList(31, 5, 0, 0, false, 6).selected, 6);
    EXPECT_EQ(ChannelList(31, 5, 0, 0, false, 13).selected, 0);
    // Type 12 in Australia has no Auto item, so wanted 0 is missing and the first item, channel 1,
    // is chosen.
    EXPECT_EQ(ChannelList(0, 12, 0, 0, false, 0).SelectedData(), 1); // no "Auto": the first channel
    const ComboList list = ChannelList(31, 5, 0, 0, false, 0);
    EXPECT_EQ(list.items[0], (ComboItem{"Auto", 0}));
    EXPECT_EQ(list.items[11], (ComboItem{"11", 11}));
}

TEST(NetworkModeListTest, ItemsByBandAndType) {
    struct Case {
        int type, band;
        std::vector<ComboItem> items;
    };
    const std::vector<ComboItem> base5 = {{"11a", 0}, {"11n", 3}, {"11a/n", 1}};
    for (const Case& c : {Case{5, 0, {{"11b", 1}, {"11g", 2}, {"11b/g", 0}, {"11b/g/n", 4}}},
                          Case{6, 1, base5}, Case{10, 1, {{"11a", 0}, {"11n", 3}, {"11a/n", 1}, {"11ac", 2}}},
                          Case{285, 1, {{"11a", 0}, {"11n", 3}, {"11a/n", 1}, {"11ac", 2}}},
                          Case{13, 1, {{"11a", 0}, {"11a/n", 1}, {"11ac", 2}}},
                          Case{281, 1, {{"11a", 0}, {"11a/n", 1}, {"11ac", 2}}},
                          Case{81, 1, {{"11a", 0}, {"11n", 3}, {"11a/n", 1}, {"11ac", 2}, {"11ax", 4}}}}) {
        // Band 0 gets the b/g/n items. Band 1 starts from the a/n base, adds 11ac for types 10 and
        // 285, and adds 11ax too for type 81. Types 13 and 281 lose 11n but keep 11ac.
        EXPECT_EQ(NetworkModeList(c.type, c.band, 0).items, c.items) << c.type;
    }
    // Wanted mode 4 is the fourth type 5 item, at index 3.
    EXPECT_EQ(NetworkModeList(5, 0, 4).selected, 3);
    EXPECT_EQ(NetworkModeList(5, 0, 3).selected, 2); // not offered: the third item
    // Type 13 offers no 11n, so wanted 3 falls back to index 2, whose data is 2 (11ac).
    EXPECT_EQ(NetworkModeList(13, 1, 3).SelectedData(), 2);
}

TEST(BandwidthListTest, ItemsByBandTypeAndMode) {
    struct Case {
        int type, band, mode;
        Ints codes;
    };
    for (const Case& c :
         {Case{10, 1, 2, {2, 4, 0, 5, 1, 6, 7, 3}}, Case{10, 1, 1, {2, 4, 0, 5, 1}},
          Case{284, 1, 2, {2, 4, 0, 5, 1, 6, 7, 3}}, Case{6, 1, 2, {2, 4, 0, 5, 1}}, Case{13, 1, 0, {2, 0}},
          Case{13, 1, 1, {2, 0, 1}}, Case{22, 1, 2, {2, 0, 1, 3}}, Case{14, 1, 1, {2, 0, 1}},
          Case{14, 1, 2, {2, 0, 1, 3}}, Case{81, 1, 4, {2, 0, 1, 3}}, Case{1, 1, 2, {2, 0, 1}},
          Case{5, 0, 0, {0}}, Case{5, 0, 2, {0}}, Case{5, 0, 4, {2, 0, 1}}, Case{5, 0, 3, {2, 0, 1}},
          Case{5, 0, 7, {}}}) {
        // On band 1, type 10 in mode 2 offers all eight codes, and mode 1 trims that to five. Type
        // 13 adds code 1 only when the mode is not 0. On band 0, modes 0 and 2 give only code 0,
        // modes 3 and 4 give 2, 0, 1, and mode 7 gives nothing.
        EXPECT_EQ(BandwidthList(c.type, c.band, c.mode, 0).Data(), c.codes) << c.type << "/" << c.mode;
    }
    const ComboList wide = BandwidthList(10, 1, 2, 3);
    EXPECT_EQ(wide.items[7], (ComboItem{"80MHz", 3}));
    EXPECT_EQ(wide.selected, 7);
    EXPECT_EQ(BandwidthList(10, 1, 1, 3).selected, 0); // 80 MHz gone: the first item
    // An empty list has no item to fall back to, so selection is -1.
    EXPECT_EQ(BandwidthList(5, 0, 7, 0).selected, -1);
}

TEST(SecurityListTest, RestrictedTypesLoseWepAndRadius) {
    const ComboList full = SecurityList(14, 5);
    // An unrestricted type gets the seven security codes in order, so index and code match and
    // wanted 5 selects index 5.
    EXPECT_EQ(full.Data(), (Ints{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(full.items[4].key, "Mixed WPA/WPA2-PSK");
    EXPECT_EQ(full.selected, 5);
    const ComboList restricted = SecurityList(12, 3);
    // Restricted type 12 drops codes 1, 5 and 6. Wanted 3 is still offered and is selected by its
    // code.
    EXPECT_EQ(restricted.Data(), (Ints{0, 2, 3, 4}));
    EXPECT_EQ(restricted.SelectedData(), 3);
    // Unlike the channel, mode and bandwidth lists, a missing wanted security code selects nothing
    // (-1) instead of a fallback item.
    EXPECT_EQ(SecurityList(287, 6).selected, -1);
    EXPECT_EQ(SecurityList(5, 9).selected, -1);
}

struct ExtensionCase {
    const char* name;
    int type, channel, channelCount, band, mode, bandwidth, wanted;
    std::optional<bool> enabled;
    std::vector<ComboItem> items;
    int selected;
};

class ExtensionListTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionListTest, PairsWithTheChannel) {
    const ExtensionCase& c = GetParam();
    // The extension channel pairs with the main channel four below (data 0) or four above (data
    // 1). The partner above must be less than channelCount. With 14, channel 9 pairs with 13, but
    // 10 gets only 6. With 12, channel 8 gets only 4. Channel 3 has no partner below. An Auto
    // channel, bandwidth 0, a mode other than 4, or band 1 disables the list, while bandwidth 2
    // still pairs. A wanted value matching no item selects index 0.
    const ExtensionList list =
        BuildExtensionList(c.type, c.channel, c.channelCount, c.band, c.mode, c.bandwidth, c.wanted);
    // enabled is nullopt when the builder leaves the control's state alone, as for minimal type
    // 33.
    EXPECT_EQ(list.enabled, c.enabled);
    EXPECT_EQ(list.list.items, c.items);
    EXPECT_EQ(list.list.selected, c.selected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ExtensionListTest, ::testing::Values(
    ExtensionCase{"Channel3", 5, 3, 14, 0, 4, 1, 2, true, {{"7", 1}}, 0},
    ExtensionCase{"Channel6Below", 5, 6, 14, 0, 4, 1, 2, true, {{"2", 0}, {"10", 1}}, 0},
    ExtensionCase{"Channel6Above", 5, 6, 14, 0, 4, 1, 1, true, {{"2", 0}, {"10", 1}}, 1},
    ExtensionCase{"Channel9LastPair", 5, 9, 14, 0, 4, 1, 0, true, {{"5", 0}, {"13", 1}}, 0},
    ExtensionCase{"Channel10", 5, 10, 14, 0, 4, 1, 1, true, {{"6", 0}}, 0},
    ExtensionCase{"Channel11", 5, 11, 14, 0, 4, 1, 0, true, {{"7", 0}}, 0},
    ExtensionCase{"Channel8Of11", 5, 8, 12, 0, 4, 1, 0, true, {{"4", 0}}, 0},
    ExtensionCase{"AutoBandwidthStillPairs", 5, 3, 14, 0, 4, 2, 0, true, {{"7", 1}}, 0},
    ExtensionCase{"ChannelAuto", 5, 0, 14, 0, 4, 1, 0, false, {}, -1},
    ExtensionCase{"Bandwidth20", 5, 6, 14, 0, 4, 0, 0, false, {}, -1},
    ExtensionCase{"NotBgn", 5, 6, 14, 0, 0, 1, 0, false, {}, -1},
    ExtensionCase{"FiveGHz", 14, 36, 10, 1, 4, 1, 0, false, {}, -1},
    ExtensionCase{"MinimalKeepsState", 33, 6, 14, 0, 4, 1, 0, std::nullopt, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CountryListTest, AllNamesWithTheEntrySelected) {
    const ComboList list = CountryList(31);
    ASSERT_EQ(list.items.size(), 42u);
    EXPECT_EQ(list.items[25], (ComboItem{"South Afica", 25}));
    // Item data is the entry number, so the selected index equals the entry given, and nullopt
    // selects nothing.
    EXPECT_EQ(list.selected, 31);
    EXPECT_EQ(CountryList(std::nullopt).selected, -1);
    EXPECT_EQ(FallbackCountryEntry(), 4);
}

} // namespace
} // namespace cpe
