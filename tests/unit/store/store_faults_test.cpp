// The store when the disk fills up or the file goes away while the console runs.
#include "link/log.h"
#include "store_fixture.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace cpe {
namespace {

using test::MakeDevice;
using test::TempDir;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // Searching again from at + 1 means overlapping matches are counted too.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Lists every matching row on one page of up to 100000, sorted by key 1 ascending.
int Listed(CSqlManagement& store, const std::string& search = "") {
    std::vector<ap_info_stu> rows;
    int pages = 0, online = 0;
    store.GetApInfoList(1, search, 100000, 1, true, rows, pages, online);
    return static_cast<int>(rows.size());
}

// A full disk, two ways: SQLite's page limit gives the error a full disk gives (SQLITE_FULL); a
// file-size limit makes the write itself fail (EFBIG, an I/O error to SQLite).
struct DiskLimit {
    const char* what;
    void (*impose)(CSqlManagement& store);
    void (*lift)(CSqlManagement& store);
};

// Kept in a global because the limits are plain function pointers, so their lambdas cannot capture
// it.
rlimit g_savedFsize{};

const DiskLimit kDiskLimits[] = {
    {"page limit",
     [](CSqlManagement& store) {
         const auto pages = test::QueryStore(store, "PRAGMA page_count");
         ASSERT_EQ(pages.size(), 1u);
         // Caps the database at its current page count, so any write that needs a new page fails.
         store.ExecuteSql("PRAGMA max_page_count=" + pages[0]);
     },
     [](CSqlManagement& store) { store.ExecuteSql("PRAGMA max_page_count=1073741823"); }},
    {"file size limit",
     [](CSqlManagement& store) {
         // Ignoring SIGXFSZ makes an over-limit write fail with EFBIG instead of ending the
         // process. The soft limit is then set to the file's current size.
         std::signal(SIGXFSZ, SIG_IGN);
         getrlimit(RLIMIT_FSIZE, &g_savedFsize);
         rlimit lim = g_savedFsize;
         lim.rlim_cur = std::filesystem::file_size(store.path());
         setrlimit(RLIMIT_FSIZE, &lim);
     },
     [](CSqlManagement&) { setrlimit(RLIMIT_FSIZE, &g_savedFsize); }},
};

class StoreDiskFullTest : public ::testing::TestWithParam<DiskLimit> {
protected:
    void SetUp() override {
        // Opens a fresh log in the test's own directory, so the counts below see only this test's
        // lines.
        CloseLogForTests();
        ASSERT_TRUE(OpenLog(logDir.path()));
    }
    void TearDown() override { CloseLogForTests(); }
    TempDir logDir;
};

TEST_P(StoreDiskFullTest, ReportsOnceKeepsRunningAndSavesWhatWaitedOnceItCanWrite) {
    const DiskLimit& limit = GetParam();
    TempDir dir;
    std::vector<std::string> notes;
    CSqlManagement store(dir.path(), [&](const std::string& m) { notes.push_back(m); });
    ASSERT_TRUE(store.IsOpen());
    constexpr int kBefore = 50;
    constexpr int kDuring = 400;
    for (int n = 0; n < kBefore; ++n) {
        ASSERT_TRUE(store.SaveApInfo(MakeDevice(n)));
    }
    EXPECT_EQ(store.writeFailures(), 0u);
    // 50 devices are stored first. Under the limit, 400 more saves run, each followed by an uptime
    // update of one of the first 50.
    limit.impose(store);
    int failed = 0;
    for (int n = kBefore; n < kBefore + kDuring; ++n) {
        failed += store.SaveApInfo(MakeDevice(n)) ? 0 : 1;
        store.UpdateApUpTime(test::DeviceMac(n % kBefore), "192.168.0.1", 1000u + static_cast<unsigned>(n));
    }
    EXPECT_GT(failed, 0) << limit.what << ": the limit never bit";
    EXPECT_GE(store.writeFailures(), static_cast<std::uint64_t>(failed))
        << limit.what << ": every one counted";
    // The callback and the log each report the fault once, not once per failed write.
    EXPECT_EQ(notes.size(), 1u) << limit.what;
    const std::string logged = ReadFile(LogFilePath());
    EXPECT_EQ(Occurrences(logged, "cannot write data.mdb"), 1) << logged.substr(0, 2000);
    EXPECT_LT(Occurrences(logged, "[ERROR]"), 5)
        << limit.what << ": one line per failed write floods the log";
    // Rows stored before the limit can still be listed.
    EXPECT_GE(Listed(store), kBefore) << limit.what;

    limit.lift(store);
    // Once the limit is lifted, one more save succeeds and all 451 devices are listed. So the
    // saves refused while the disk was full were kept and written later.
    ASSERT_TRUE(store.SaveApInfo(MakeDevice(kBefore + kDuring)));
    EXPECT_EQ(Listed(store), kBefore + kDuring + 1) << limit.what << ": reports lost while the disk was full";
    // The search index agrees with the table after the failed statements.
    EXPECT_EQ(Listed(store, "dev-"), kBefore + kDuring + 1);
    EXPECT_NE(ReadFile(LogFilePath()).find("data.mdb can be written again"), std::string::npos);
}

// Names each instance after its limit.
INSTANTIATE_TEST_SUITE_P(Limits, StoreDiskFullTest, ::testing::ValuesIn(kDiskLimits), [](const auto& info) {
    return std::string(info.param.what) == "page limit" ? "PageLimit" : "FileSizeLimit";
});

TEST(StoreFileFaultTest, DeletedWhileRunningKeepsWorkingAndLeavesNothingBehind) {
    TempDir dir;
    std::vector<std::string> notes;
    {
        CSqlManagement store(dir.path(), [&](const std::string& m) { notes.push_back(m); });
        ASSERT_TRUE(store.SaveApInfo(MakeDevice(1)));
        // The database file is removed while the store still has it open.
        std::filesystem::remove(store.path());
        EXPECT_TRUE(store.SaveApInfo(MakeDevice(2)));
        EXPECT_TRUE(store.UpdateApUpTime(test::DeviceMac(1), "192.168.0.2", 77));
        EXPECT_EQ(Listed(store), 2);
        EXPECT_EQ(Listed(store, "dev-2"), 1);
    }
    EXPECT_TRUE(notes.empty());
    // No note is raised, and once the store closes, nothing is left in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(StoreFileFaultTest, FullDiskAtStartIsReportedAsAStoreThatCannotOpen) {
    TempDir dir;
    std::vector<std::string> notes;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit none = saved;
    none.rlim_cur = 0;
    // A file size limit of 0 makes creating the database fail. The limit is restored right after
    // the constructor, so the rest of the test runs without it.
    setrlimit(RLIMIT_FSIZE, &none);
    CSqlManagement store(dir.path(), [&](const std::string& m) { notes.push_back(m); });
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(notes, std::vector<std::string>{"Failed to open database, unable to get data."});
    EXPECT_FALSE(store.SaveApInfo(MakeDevice(1)));
}

} // namespace
} // namespace cpe
