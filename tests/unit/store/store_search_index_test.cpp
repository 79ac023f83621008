// The list search answers from an in-memory index of the searched texts. These tests hold every
// searched page against the plain SQL the list is defined by (fourteen "LIKE '%text%'" joined by
// OR, sorted by the key's column and then by ID), on a random fleet and after every kind of write.
#include "store/store_schema.h"
#include "store/vocabulary.h"
#include "store_fixture.h"

#include <gtest/gtest.h>
#include <random>

namespace cpe {
namespace {

using test::DeviceMac;
using test::MakeDevice;

// Written out as the list defines it, independently of the store's own column table.
std::string LikeFilter(std::string_view search) {
    // The search is placed between two % wildcards, so a row matches when any one column holds it
    // anywhere; any % or _ inside the search stays a LIKE wildcard too, so "x%y" also matches a
    // name holding "x_y".
    std::string pattern = "'%" + test::SqlQuote(search) + "%'";
    std::string filter;
    for (const char* column :
         {"ap_name", "ip", "mac", "ssid", "version", "work_mode_str", "channel", "ap_type_str", "tx_power",
          "bridge_transparent_str", "tdmaEn_str", "up_time_str", "ap_status_str", "secure_mode_str"}) {
        // The first column opens the clause with WHERE and each later one is joined by OR, e.g. "
        // WHERE ap_info.ap_name LIKE '%a%' OR ap_info.ip LIKE '%a%' ...".
        filter += filter.empty() ? " WHERE " : " OR ";
        filter += std::string("ap_info.") + column + " LIKE " + pattern;
    }
    return filter;
}

// What one side produced for a key, search and direction: the MACs of all pages joined in order,
// the page count and the count of matching devices that are online.
struct Listing {
    std::vector<std::string> macs; // every page, in order
    int pages = 0;
    int online = 0;
};

// The reference listing. The second ORDER BY term, ID in the same direction, breaks ties between
// equal sort values, so the expected order is fully defined and the store must break ties the same
// way.
Listing ByLike(CSqlManagement& store, int key, std::string_view search, bool ascending, int pageSize) {
    std::string direction = ascending ? " ASC" : " DESC";
    std::vector<std::string> rows = test::QueryStore(
        store, "SELECT mac, ap_status<>0 FROM ap_info" + LikeFilter(search) + " ORDER BY " +
                   store_schema::ApInfoSortColumn(key) + direction + ", ap_info.ID" + direction);
    Listing l;
    for (const std::string& row : rows) {
        // Each result row reads "mac|flag", so the MAC is everything before the first '|'.
        l.macs.push_back(row.substr(0, row.find('|')));
        // The flag is ap_status<>0, so every nonzero status counts as online here, not only status
        // 1.
        l.online += row.back() == '1' ? 1 : 0;
    }
    // Ceiling division: 15 matches at page size 7 give (15 + 6) / 7 = 3 pages, and no matches give
    // 0 pages.
    l.pages = static_cast<int>((rows.size() + static_cast<std::size_t>(pageSize) - 1) /
                               static_cast<std::size_t>(pageSize));
    return l;
}

Listing ByStore(CSqlManagement& store, int key, std::string_view search, bool ascending, int pageSize) {
    Listing l;
    // Pages are read from 1 upward. The totals of page 1 are kept, and each later page must report
    // the same page and online counts.
    for (int page = 1;; ++page) {
        // A fresh vector for each page, so only that page's rows are taken from it.
        std::vector<ap_info_stu> list;
        int pages = 0;
        int online = 0;
        EXPECT_TRUE(store.GetApInfoList(key, search, pageSize, page, ascending, list, pages, online));
        if (page == 1) {
            l.pages = pages;
            l.online = online;
        }
        EXPECT_EQ(pages, l.pages);
        EXPECT_EQ(online, l.online);
        for (const ap_info_stu& r : list) {
            l.macs.push_back(r.mac());
        }
        // Stops at the last page the store reports, and also on an empty page, so a search with no
        // match ends after page 1.
        if (page >= pages || list.empty()) {
            return l;
        }
    }
}

// Each key is compared in both directions on MAC order, page count and online count. Page size 7
// is the default.
void ExpectSameAsLike(CSqlManagement& store, std::string_view search,
                      std::initializer_list<int> keys = {0, 1, 2}, int pageSize = 7) {
    for (int key : keys) {
        for (bool ascending : {true, false}) {
            Listing like = ByLike(store, key, search, ascending, pageSize);
            Listing ours = ByStore(store, key, search, ascending, pageSize);
            EXPECT_EQ(ours.macs, like.macs)
                << "'" << search << "' key " << key << (ascending ? " asc" : " desc");
            EXPECT_EQ(ours.pages, like.pages) << "'" << search << "' key " << key;
            EXPECT_EQ(ours.online, like.online) << "'" << search << "' key " << key;
        }
    }
}

// Names and network names mixing cases, wildcards, quotes and wide characters.
ap_info_stu RandomDevice(int n, std::mt19937& random) {
    // The same letters in different cases, the LIKE wildcards _ and %, a quote and multi-byte
    // UTF-8 sequences, so the index has to match exactly what LIKE matches for each of them.
    static const char* const parts[] = {
        "Dev", "dev", "DEV", "x_y", "50%", "it's", "\xe5\x8c\x97", "\xe4\xba\xac", "\xc3\x89t\xc3\xa9",
        "Ab",  "aB",  "-",   "12",  "7"};
    auto pick = [&] { return std::string(parts[random() % std::size(parts)]); };
    ap_info_stu r = MakeDevice(n, static_cast<int>(random() % 3));
    // A two-part name plus a number from 0 to 39, so digit searches such as "1" or "12" hit names
    // as well as addresses and times.
    r.set_ap_name(pick() + pick() + std::to_string(random() % 40));
    r.set_ssid(pick() + pick());
    // One version in four is empty. The others read "V<digit>.<part>", which the search "V3."
    // targets.
    r.set_version(random() % 4 == 0 ? "" : "V" + std::to_string(random() % 9) + "." + pick());
    r.set_channel(static_cast<std::uint8_t>(random() % 166));
    r.set_up_time(static_cast<std::uint32_t>(random() % 400000));
    return r;
}

// Mixed cases, wildcards, quotes, multi-byte text, address pieces, status words and blanks.
const char* const kSearches[] = {
    "dev",  "DEV",          "Dev1",     "x_y",      "x%y",       "_",  "%",           "50%",   "'",
    "it's", "\xe5\x8c\x97", "\xc3\xa9", "\xc3\x89", "\xc3\xa9T", "ab", "a_",          "_b",    "%7",
    "1",    "12",           "Online",   "oUTline",  "Day",       ":",  "192.168.0.1", "02:00", "-",
    "zzz",  "d_v",          "e%1",      "V3.",      "   "};

class StoreSearchIndexTest : public ::testing::Test {
protected:
    test::StoreFixture f;
    CSqlManagement& store = *f.store;
    // A fixed seed makes each run build the same fleet, so a failure can be reproduced.
    std::mt19937 random{20261212};

    // All devices are saved first. Then every third one (0, 3, 6, ...) gets a random status from 0
    // to 9, so the fleet mixes online devices with offline and other statuses.
    void AddRandomFleet(int count) {
        for (int n = 0; n < count; ++n) {
            ASSERT_TRUE(store.SaveApInfo(RandomDevice(n, random)));
        }
        for (int n = 0; n < count; n += 3) {
            ASSERT_TRUE(store.SetApStatus(DeviceMac(n), static_cast<int>(random() % 10)));
        }
    }
};

TEST_F(StoreSearchIndexTest, EverySearchEqualsTheLikeFilterOnARandomFleet) {
    AddRandomFleet(300);
    for (const char* search : kSearches) {
        // Keys 5, 6, 12 and 13 are added to the default 0, 1 and 2. At page size 7, 300 matches
        // run to 43 pages.
        ExpectSameAsLike(store, search, {0, 1, 2, 5, 6, 12, 13});
    }
}

// Deep pages are read from the far end of the list; they must still be the same slices.
TEST_F(StoreSearchIndexTest, EveryPageOfLargeAndSmallMatchSetsIsTheSameSlice) {
    AddRandomFleet(200);
    for (const char* search : {"", "1", "Online", "dev", "zzz"}) {
        // The page sizes run from 1 up to around the fleet size: the full list of 200 gives 2
        // pages at 199, 1 page at 200 and 1 page at 201.
        for (int pageSize : {1, 15, 30, 199, 200, 201}) {
            ExpectSameAsLike(store, search, {1, 2, 9}, pageSize);
        }
    }
}

TEST_F(StoreSearchIndexTest, IndexFollowsEveryWrite) {
    AddRandomFleet(60);
    // SCOPED_TRACE puts the step name on any failure, so a mismatch shows which write the index
    // missed.
    auto expectAll = [&](const std::string& step) {
        SCOPED_TRACE(step);
        // "10.9." and "renamed" match only after the writes below, so they show that new text is
        // found.
        for (const char* search : {"", "dev", "Online", "Day", "10.9.", "renamed", "7", "_"}) {
            ExpectSameAsLike(store, search, {1});
        }
    };
    expectAll("saved");

    // A second report for a known MAC updates the existing row with the new name.
    ap_info_stu renamed = MakeDevice(5);
    renamed.set_ap_name("Renamed");
    ASSERT_TRUE(store.SaveApInfo(renamed));
    expectAll("report of a known device");

    // Device 7 is given the address it already has, and device 8 a new one. The matching step name
    // reads "same and new address".
    ASSERT_TRUE(store.UpdateApUpTime(DeviceMac(7), "192.168.0.8", 777777));
    ASSERT_TRUE(store.UpdateApUpTime(DeviceMac(8), "10.9.0.1", 5));
    EXPECT_FALSE(store.UpdateApUpTime("02:00:00:00:ff:ff", "10.9.0.2", 5)) << "unknown device";
    expectAll("heartbeats, same and new address");

    std::string mac12 = DeviceMac(12), mac13 = DeviceMac(13);
    // The third entry names a MAC with no row. The check below shows that only the two known rows
    // changed.
    std::vector<CSqlManagement::UpTime> batch = {
        {mac12, "192.168.0.13", 123456}, {mac13, "10.9.0.3", 654321}, {"02:00:00:00:ff:fe", "10.9.0.4", 1}};
    store.UpdateApUpTimes(batch);
    EXPECT_EQ(test::QueryStore(store, "SELECT ip, up_time FROM ap_info WHERE mac IN ('" + mac12 + "','" +
                                          mac13 + "') ORDER BY mac"),
              (std::vector<std::string>{"192.168.0.13|123456", "10.9.0.3|654321"}));
    expectAll("a batch of heartbeats");

    // Status text is searched ("Online"), so each status change must also reach the index.
    ASSERT_TRUE(store.SetApStatus(DeviceMac(9), kApOutline));
    ASSERT_TRUE(store.SetApStatus(DeviceMac(10), kApUpgradeWait));
    ASSERT_TRUE(store.MarkApUpgrading(DeviceMac(10)));
    expectAll("status changes");

    // The index must drop device 0 and then take it back when it is saved again.
    ASSERT_TRUE(store.DeleteApInfo(DeviceMac(11)));
    ASSERT_TRUE(store.DeleteApInfo(DeviceMac(0)));
    ASSERT_TRUE(store.SaveApInfo(MakeDevice(0)));
    expectAll("deleted and stored again");

    // Whatever a plain statement changes, including only addresses and up-times.
    ASSERT_TRUE(
        store.ExecuteSql("UPDATE ap_info SET up_time_str='renamed day', ip='10.9.9.9' WHERE ID % 4 = 0"));
    expectAll("statement on addresses and up-times");
    ASSERT_TRUE(store.ExecuteSql("DELETE FROM ap_info WHERE ID % 5 = 0"));
    expectAll("statement deleting rows");

    // A statement failing on its second row leaves the first unchanged too.
    std::string mac1 = DeviceMac(1);
    // The statement names a new MAC first and then mac1, which already has a row.
    EXPECT_FALSE(
        store.ExecuteSql("INSERT INTO ap_info(mac, ap_name) VALUES('aa:aa:aa:aa:aa:aa','renamed x'),('" +
                         mac1 + "','renamed y')"));
    expectAll("failed statement");

    // Return values are ignored because some of these rows are already gone.
    for (int n = 0; n < 60; ++n) {
        store.DeleteApInfo(DeviceMac(n));
    }
    expectAll("everything purged");
    // After this, both sides must give zero rows, zero pages and zero online.
    ASSERT_TRUE(store.ExecuteSql("DELETE FROM ap_info"));
    expectAll("table emptied");
}

} // namespace
} // namespace cpe
