#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The radio tables of the wireless settings: the country table with its four channel lists per
// entry, the country code table the devices report into, and the channel-plan rows of the newer
// 5 GHz models. Channel lists are comma-separated texts as the devices' tables carry them; a
// suffix "l" or "u" marks a half of a 40 MHz pair and is ignored when a list is read.
namespace cpe {

struct CountryEntry {
    const char* code; // matched against the country code table
    const char* name; // display name, a language key (kept as the devices' tables spell it)
    const char* list24;
    const char* list5g20;
    const char* list5g40;
    const char* list5g80;
};

struct ChannelPlanRow {
    const char* list20;
    const char* list40;
    const char* list80;
};

inline constexpr int kCountryEntryCount = 42;
inline constexpr int kCountryCodeSlots = 256;
inline constexpr int kCountryCanada = 3;
inline constexpr int kCountryUnitedStates = 31;
inline constexpr int kCountryTest = 41;

std::span<const CountryEntry> CountryTable();
// The entry at an index, or nullptr outside the table.
const CountryEntry* FindCountry(int entry);
// True for the entry named "Test", whose lists are not cut by the regulatory rules.
bool IsTestCountry(int entry);

// The code text of a country code index; empty for an empty slot or an index of 256 or more.
std::string_view CountryCodeText(int codeIndex);
// Code index to country entry: the first entry whose code equals the index's text.
std::optional<int> CountryEntryForCode(int codeIndex);
// Country entry to code index: the first index whose text equals the entry's code, else 0.
int CodeIndexForCountry(int entry);

std::span<const ChannelPlanRow> ChannelPlanTable();
// The channel-plan row a country entry uses.
int ChannelPlanRowFor(int entry);

// The list text for a device: its band (rfType 0 is 2.4 GHz), type and bandwidth code, from the
// country entry, the channel-plan row or the fixed 2.4 GHz list of type 12. `entry` must be a
// valid entry index.
std::string_view ChannelListText(int bandwidth, int entry, int apType, int rfType);

// The channel numbers of a list text, in order; a piece's suffix is ignored and a piece without
// digits reads as 0.
std::vector<int> ParseChannelList(std::string_view text);

} // namespace cpe
