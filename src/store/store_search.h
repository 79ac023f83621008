#pragma once

#include "store/sqlite_db.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_value;

// The list search: a device matches when any of the 14 texts the list shows is LIKE
// "%<operator's text>%" (ASCII case folding, "%" and "_" as wildcards, integers in decimal).
//
// Texts are kept "joined": each searched text folded to ASCII lower case, cut at a NUL byte (LIKE
// stops there) and closed by a NUL, then kJoinedPadding NUL bytes. A NULL column is an empty text
// with its bit set in a mask of NULL texts. A needle without wildcards never holds a NUL, so it
// cannot match across two texts, nor in an empty one.
namespace cpe::store_search {

inline constexpr const char* kFunctionName = "cpe_search";
inline constexpr int kColumns = 14;
// The searched columns of ap_info: name, MAC, network name, version, work mode, channel, model,
// power, both switches, status, security, and last the two a heartbeat rewrites, address and
// up-time (the order of the texts does not change what matches).
inline constexpr std::array<const char*, kColumns> kSearchedColumns = {
    "ap_name",     "mac",           "ssid",
    "version",     "work_mode_str", "channel",
    "ap_type_str", "tx_power",      "bridge_transparent_str",
    "tdmaEn_str",  "ap_status_str", "secure_mode_str",
    "ip",          "up_time_str"};
inline constexpr int kHeartbeatColumns = 2; // the last ones
using NullTexts = std::uint16_t;            // bit i: text i was NULL
static_assert(kColumns <= 16);
// Bytes a matcher may read past the last text, so that it can compare a block at a time.
inline constexpr std::size_t kJoinedPadding = 16;

void AppendJoined(std::string& joined, std::string_view text);
// A column value as LIKE sees it (numbers in decimal); an empty text and false for NULL.
bool AppendJoinedValue(std::string& joined, sqlite3_value* value);
void FinishJoined(std::string& joined);

// A LIKE pattern prepared once for many rows.
class Pattern {
public:
    explicit Pattern(std::string_view like);
    // `joined` as built above, padding included.
    bool MatchesAny(std::string_view joined, NullTexts nulls) const;

private:
    std::string like_;   // for sqlite3_strlike, NUL-terminated
    std::string needle_; // folded; set when the pattern is "%text%" with no wildcard inside
    bool plain_ = false;
};

// Registers cpe_search(pattern, column...), true when any column is LIKE the pattern.
bool Register(SqliteDb& db);

} // namespace cpe::store_search
