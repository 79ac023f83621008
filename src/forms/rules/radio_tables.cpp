/*
 * Holds the radio tables behind the wireless lists and the lookups over them. CountryEntryForCode
 * and CodeIndexForCountry translate between the index a device reports into the code table and a
 * row of kCountries by comparing code texts. ChannelListText picks one list text for a device: the
 * entry's 2.4 GHz list, the fixed type-12 list, a channel-plan row chosen by ChannelPlanRowFor for
 * types in the channel-plan set, or the entry's own 5 GHz lists by bandwidth. ParseChannelList
 * then turns that text into numbers.
 */
#include "forms/rules/radio_tables.h"

#include "forms/rules/device_type_sets.h"
#include "lang/language.h"

#include <array>
#include <cstring>

namespace cpe {
namespace {

// clang-format off
constexpr const char* G13 = "0,1,2,3,4,5,6,7,8,9,10,11,12,13";
// Every list begins with 0, the value radio_lists.h names kChannelAuto, so a list's first row is
// always that entry.
constexpr const char* G11 = "0,1,2,3,4,5,6,7,8,9,10,11";
constexpr const char* A   = "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165";
// ParseChannelList drops the "l"/"u" suffixes, so "0,36l,40u" reads as 0, 36, 40.
constexpr const char* A4  = "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,120u,128u,132l,136u,140l,149l,153u,157l,161u";
constexpr const char* B   = "0,52,56,60,64,149,153,157,161,165";
constexpr const char* B4  = "0,52l,56u,60l,64u,149l,153u,157l,161u";
constexpr const char* C   = "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,144,149,153,157,161,165";
constexpr const char* C4  = "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,116l,120u,124l,128u,132l,136u,140l,144u,149l,153u,157l,161u";
constexpr const char* D   = "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140";
constexpr const char* D4  = "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,116l,120u,124l,128u,132l,136u";
constexpr const char* F   = "0,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165";
constexpr const char* F4  = "0,52l,56u,60l,64u,100l,104u,108l,112u,120u,128u,132l,136u,140l,149l,153u,157l,161u";
constexpr const char* H   = "0,36,40,44,48,149,153,157,161,165";
constexpr const char* H4  = "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,116l,120u,124l,128u,132l,136u,149,153,157,161";
constexpr const char* H8  = "0,36,40,44,48,149,153,157,161";
constexpr const char* J   = "0,149,153,157,161,165";
constexpr const char* J4  = "0,149,153,157,161";
// The 80 MHz list of this group is the same text as its 40 MHz list, only without pair suffixes.
constexpr const char* J8  = J4;
constexpr const char* K   = "0,36,40,44,48";
constexpr const char* L   = "0,36,40,44,48,149,153,157,161";
constexpr const char* T   = "0,8,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165,179,181,188";
constexpr const char* T8  = "0,8,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,179,181,188";
constexpr const char* E0  = "0,36,40,44,48,52,56,60,64,100,104,108,112,132,136,140,144,149,153,157,161";
constexpr const char* E1  = "0,52,56,60,64,149,153,157,161";
constexpr const char* E2  = "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,149,153,157,161";
constexpr const char* E3  = "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,144,149,153,157,161";
constexpr const char* E4  = "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128";
constexpr const char* E5  = "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161";
constexpr const char* E6  = "0,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161";

// Row positions are the entry indices used everywhere: kCountryCanada 3 is "CA",
// kCountryUnitedStates 31 is "US" and kCountryTest 41 is the last row, and kPlanRow0Entries and
// kPlanRow1Entries hold positions too. Inserting or reordering rows shifts all of them. The array
// size is kCountryEntryCount, and 42 rows fill it exactly.
constexpr std::array<CountryEntry, kCountryEntryCount> kCountries = {{
    {"AU",   CPE_TR("Australia"),            G13, A, A4, E0},
    {"AR",   CPE_TR("Argentina"),            G13, B, B4, E1},
    {"BR",   CPE_TR("Brazil"),               G13, A, A4, E2},
    {"CA",   CPE_TR("Canada"),               G11, C, C4, E3},
    {"CN",   CPE_TR("China"),                G13, C, C4, E3},
    {"CO",   CPE_TR("Colombia"),             G11, C, C4, E3},
    {"CZ",   CPE_TR("CzechRepublic"),        G13, D, D4, E4},
    {"EG",   CPE_TR("Egypt"),                G13, D, D4, E4},
    {"GB",   CPE_TR("England"),              G13, D, D4, E4},
    {"FR",   CPE_TR("France"),               G13, D, D4, E4},
    {"DE",   CPE_TR("Germany"),              G13, D, D4, E4},
    {"HK",   CPE_TR("Hong Kong"),            G13, A, A4, E5},
    {"IN",   CPE_TR("India"),                G13, A, A4, E5},
    {"ID",   CPE_TR("Indonesia"),            G13, A, A4, E5},
    {"IR",   CPE_TR("Iran"),                 G13, F, F4, E6},
    {"IQ",   CPE_TR("Iraq"),                 G13, A, A4, E5},
    {"MY",   CPE_TR("Malaysia"),             G13, F, F4, E6},
    {"MX",   CPE_TR("Mexico"),               G11, A, A4, E5},
    {"PE",   CPE_TR("Peru"),                 G13, F, F4, E6},
    {"PK",   CPE_TR("Pakistan"),             G13, F, F4, E6},
    {"PH",   CPE_TR("Philippines"),          G13, A, A4, E5},
    {"PL",   CPE_TR("Poland"),               G13, D, D4, E4},
    {"RO",   CPE_TR("Romania"),              G13, D, D4, E4},
    {"RU",   CPE_TR("Russia"),               G13, H, H4, E2},
    {"SA",   CPE_TR("Saudi Arabia"),         G13, A, A4, E5},
    {"ZA",   CPE_TR("South Afica"),          G13, A, A4, E2},
    {"ES",   CPE_TR("Spain"),                G13, D, D4, E4},
    {"TW",   CPE_TR("Taiwan"),               G11, F, F4, E6},
    {"TH",   CPE_TR("Thailand"),             G13, A, A4, E5},
    {"TR",   CPE_TR("Turkey"),               G13, D, D4, E4},
    {"AE",   CPE_TR("United Arab Emirates"), G13, J, J4, J8},
    {"US",   CPE_TR("United States"),        G11, A, A4, E5},
    {"UA",   CPE_TR("Ukraine"),              G13, H, H4, H8},
    {"VE",   CPE_TR("Venezuela"),            G13, F, F4, E6},
    {"VN",   CPE_TR("Vietnam"),              G13, D, D4, E4},
    {"IT",   CPE_TR("Italy"),                G13, K, K,  K},
    {"AM",   CPE_TR("Armenia"),              G13, K, K,  K},
    {"HU",   CPE_TR("Hungary"),              G13, K, K,  K},
    {"KR",   CPE_TR("Korea"),                G13, H, L,  L},
    {"AUT",  CPE_TR("Austria"),              G13, H, L,  L},
    {"CHL",  CPE_TR("Chile"),                G13, H, L,  L},
    {"Test", CPE_TR("Test"),                 G13, T, T8, T8},
}};

// The filled slots of the devices' country code table; slots 62 to 255 are empty.
constexpr std::array<const char*, 62> kCountryCodes = {
    "CN", "US", "GB", "ES", "IT", "FR", "DE", "NL", "CZ", "PL", "EE", "RU", "TR", "SE", "CH", "DK",
    "BE", "BG", "AM", "FI", "SI", "SK", "RO", "PT", "AT", "GR", "CA", "MX", "BR", "AR", "CL", "CO",
    "PE", "LV", "IN", "ID", "PH", "VN", "TH", "KR", "HK", "TW", "MY", "NZ", "AU", "PK", "AE", "IQ",
    "SA", "ZA", "EG", "MA", "IL", "BD", "IR", "NP", "UA", "VE", "HU", "AUT", "CHL", "Test"};

// Rows are picked by ChannelPlanRowFor. Row 3 reuses the Test entry's T and T8 texts, so the Test
// country gets the same lists whether or not its type uses the plan.
constexpr std::array<ChannelPlanRow, 4> kChannelPlan = {{
    {"0,36,40,44,48,100,104,108,112,116,132,136,140",
     "0,36l,40u,44l,48u,100l,104u,108l,112u,116l,132l,136u",
     "0,36,40,44,48,100,104,108,112,116"},
    {"0,149,153,157,161,165",
     "0,149l,153u,157l,161u",
     "0,149,153,157,161"},
    {"0,36,40,44,48,100,104,108,112,116,132,136,140,149,153,157,161,165",
     "0,36l,40u,44l,48u,100l,104u,108l,112u,116l,132l,136u,149l,153u,157l,161u",
     "0,36,40,44,48,100,104,108,112,116,149,153,157,161"},
    {T, T8, T8},
}};
// clang-format on

constexpr std::array kPlanRow1Entries = {1, 14, 16, 18, 19, 30, 33};
// These are kCountries positions, not code indices: 1 is Argentina and 6 is CzechRepublic. The two
// sets share no entry.
constexpr std::array kPlanRow0Entries = {6, 7, 8, 9, 10, 21, 22, 26, 29, 34, 35, 36, 37};
constexpr int kPlanRowTest = 3;
constexpr int kPlanRowDefault = 2;

// Type 12 outside Canada and the United States: the thirteen channels without "Auto".
constexpr const char* kType12List24 = "1,2,3,4,5,6,7,8,9,10,11,12,13";
// Compared with apType only for the 2.4 GHz list in ChannelListText.
constexpr int kType12 = 12;

// Bandwidth codes (the devices' numbering).
constexpr int kBw20 = 0, kBw40 = 1, kBwAuto = 2, kBw10 = 4, kBw30 = 5;

} // namespace

std::span<const CountryEntry> CountryTable() {
    return kCountries;
}

// Any index outside 0 to 41 yields nullptr. Every lookup below goes through this check before
// touching the array.
const CountryEntry* FindCountry(int entry) {
    return entry >= 0 && entry < kCountryEntryCount ? &kCountries[static_cast<std::size_t>(entry)] : nullptr;
}

// Compares against the name's key text, not the index, so the Test row is found even if its
// position changes.
bool IsTestCountry(int entry) {
    const CountryEntry* country = FindCountry(entry);
    return country && std::strcmp(country->name, "Test") == 0;
}

// Only slots 0 to 61 are stored. Any index from 62 upward, or a negative one, returns an empty
// view, the same as an empty slot.
std::string_view CountryCodeText(int codeIndex) {
    if (codeIndex < 0 || codeIndex >= static_cast<int>(kCountryCodes.size())) {
        return {};
    }
    return kCountryCodes[static_cast<std::size_t>(codeIndex)];
}

// Codes with no country row give nullopt, for example "NL" at index 7. Index 0, "CN", gives entry
// 4.
std::optional<int> CountryEntryForCode(int codeIndex) {
    const std::string_view code = CountryCodeText(codeIndex);
    if (code.empty()) {
        return std::nullopt;
    }
    for (int i = 0; i < kCountryEntryCount; ++i) {
        if (code == kCountries[static_cast<std::size_t>(i)].code) {
            return i;
        }
    }
    return std::nullopt;
}

// Every code in kCountries appears in kCountryCodes, so the 0 fallback is reached only for an
// invalid entry. For example, entry 3 "CA" returns 26.
int CodeIndexForCountry(int entry) {
    const CountryEntry* country = FindCountry(entry);
    if (!country) {
        return 0;
    }
    for (std::size_t i = 0; i < kCountryCodes.size(); ++i) {
        if (std::string_view(kCountryCodes[i]) == country->code) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

std::span<const ChannelPlanRow> ChannelPlanTable() {
    return kChannelPlan;
}

// Row 1 is tested before row 0. Test uses row 3, and every other entry uses row 2.
int ChannelPlanRowFor(int entry) {
    if (TypeIn(kPlanRow1Entries, entry)) {
        return 1;
    }
    if (TypeIn(kPlanRow0Entries, entry)) {
        return 0;
    }
    return entry == kCountryTest ? kPlanRowTest : kPlanRowDefault;
}

// For 2.4 GHz the bandwidth is ignored. For 5 GHz, any bandwidth code that is not 20, Auto, 40 (or
// 10 or 30 outside the plan set) falls through to the 80 MHz list. For example, kBw80 for Italy,
// entry 35, returns K.
std::string_view ChannelListText(int bandwidth, int entry, int apType, int rfType) {
    const CountryEntry* country = FindCountry(entry);
    if (!country) {
        return {};
    }
    if (rfType == 0) {
        // Type 12 outside Canada and the United States gets the thirteen numbers with no leading
        // 0. Canada and the United States keep their G11 list.
        if (apType == kType12 && entry != kCountryCanada && entry != kCountryUnitedStates) {
            return kType12List24;
        }
        return country->list24;
    }
    if (InChannelPlanSet(apType)) {
        const ChannelPlanRow& row = kChannelPlan[static_cast<std::size_t>(ChannelPlanRowFor(entry))];
        if (bandwidth == kBw20 || bandwidth == kBwAuto) {
            return row.list20;
        }
        return bandwidth == kBw40 ? row.list40 : row.list80;
    }
    if (bandwidth == kBw20 || bandwidth == kBwAuto || bandwidth == kBw10 || bandwidth == kBw30) {
        return country->list5g20;
    }
    return bandwidth == kBw40 ? country->list5g40 : country->list5g80;
}

// An empty text yields no rows. A trailing comma yields a final 0.
std::vector<int> ParseChannelList(std::string_view text) {
    std::vector<int> channels;
    if (text.empty()) {
        return channels;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma is npos, and substr clamps the length to the rest of the
        // text.
        const std::string_view piece = text.substr(start, comma - start);
        int value = 0;
        // The value < 1000 guard stops after at most four digits: "12345" reads 1, 12, 123, 1234,
        // then stops and gives 1234. Reading also stops at the first non-digit, so "36l" gives 36
        // and "l" gives 0.
        for (std::size_t i = 0; i < piece.size() && piece[i] >= '0' && piece[i] <= '9' && value < 1000; ++i) {
            value = value * 10 + (piece[i] - '0');
        }
        channels.push_back(value);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return channels;
}

} // namespace cpe
