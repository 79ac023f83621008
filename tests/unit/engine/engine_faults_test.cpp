// The start-up both programs share, with the files around it missing, unreadable or malformed and
// the disk full: it comes up, says what is wrong in the log (and to the operator where the device
// list is at stake), and never ends the process.
#include "engine/Engine.h"
#include "link/log.h"
#include "unit/lang/temp_dir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace cpe {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Both texts are compared exactly with what storeNotifier receives and what storeError returns.
constexpr const char* kOpenFailed = "Failed to open database, unable to get data.";
constexpr const char* kCannotWrite =
    "The device database cannot be written (is the disk full?). The device list may be incomplete.";

// An application folder with the resources a build tree has, and a home folder per run.
struct Layout {
    // root is declared first, so it exists before app and home are computed from it; members are
    // initialised in declaration order.
    TempDir root;
    fs::path app = root.path() / "app";
    fs::path home = root.path() / "home";

    Layout() {
        // Each language pack holds the one key On2 with a different value, so a test can tell
        // which pack answered.
        root.Write("app/Languages/Language.ini", "[LCID]\n1033=English\n2052=Chinese\n");
        root.Write("app/Languages/English.lng", "[ProgramOutStr]\nOn2=On\n");
        root.Write("app/Languages/Chinese.lng", "[ProgramOutStr]\nOn2=\xE5\xBC\x80\n");
        root.Write("app/Setting.ini", "[Setting]\nretransmission_max=3\n");
        fs::create_directories(home);
    }
    // Every run uses loopback mode, the simplified Chinese locale and this layout's home; only
    // exeDir is set, which makes app the program folder. The notifier appends to the caller's
    // vector, which must outlive the engine.
    EngineOptions Options(std::vector<std::string>& notes) const {
        EngineOptions options;
        options.program = "engine_faults_test";
        options.home = home;
        options.loopback = true;
        options.lcid = kLcidChineseSimplified;
        options.storeNotifier = [&notes](const std::string& m) { notes.push_back(m); };
        PathEnvironment env;
        env.exeDir = app;
        options.environment = env;
        return options;
    }
};

// Reads the whole current log file; if the stream cannot be opened, the result is an empty string.
std::string LogText() {
    std::ifstream in(LogFilePath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Puts a folder where a file is expected, so reading it is reported as "not a regular file".
void MakeFolder(const fs::path& path) {
    fs::remove(path);
    fs::create_directories(path / "content"); // not even removable as an empty folder
}

// One parameter of the suite: arrange damages the layout before the engine starts, logged is text
// the log must then contain, and check makes further assertions on the running engine.
struct FileFault {
    const char* what;
    std::function<void(Layout&)> arrange;
    const char* logged; // in an ERROR or INFO line of the log
    std::function<void(Engine&)> check;
};

// With a settings file unusable, the remaining values still hold: retransmission_max stays 3 and
// retransmission_interval stays 2000. In the size case, 5 << 20 bytes is 5 MiB, which is over the
// 4 MiB limit the log names.
const FileFault kFileFaults[] = {
    {"default Setting.ini missing", [](Layout& l) { fs::remove(l.app / "Setting.ini"); },
     "the built-in defaults apply", [](Engine& e) { EXPECT_EQ(e.settings().retransmissionMax, 3); }},
    {"default Setting.ini is a folder", [](Layout& l) { MakeFolder(l.app / "Setting.ini"); },
     "Setting.ini cannot be read (not a regular file); its values do not apply",
     [](Engine& e) { EXPECT_EQ(e.settings().retransmissionInterval, 2000); }},
    {"operator's Setting.ini is a folder", [](Layout& l) { MakeFolder(l.home / "Setting.ini"); },
     "cannot be read (not a regular file)", [](Engine& e) { EXPECT_EQ(e.settings().retransmissionMax, 3); }},
    {"operator's Setting.ini is binary with one good key",
     [](Layout& l) {
         // The explicit length of 22 keeps the embedded NUL bytes in the string. The literal is
         // split after \x7f because a hex escape is greedy and would absorb the E. The section and
         // key after the binary bytes must still load.
         l.root.Write("home/Setting.ini", std::string("\x7f"
                                                      "ELF\x02\x01\x01\0\0\0\n\xff\xfe garbage\n",
                                                      22) +
                                              "[Setting]\nretransmission_max=5\n\x01\x02\x03\n");
     },
     "lines are neither a section, a key nor a comment and are ignored (the first is line 1)",
     [](Engine& e) { EXPECT_EQ(e.settings().retransmissionMax, 5); }},
    {"operator's Setting.ini too large",
     [](Layout& l) { l.root.Write("home/Setting.ini", std::string(5 << 20, 'x')); },
     "cannot be read (larger than 4 MiB)", [](Engine& e) { EXPECT_EQ(e.settings().retransmissionMax, 3); }},
    {"chosen language pack missing", [](Layout& l) { fs::remove(l.app / "Languages/Chinese.lng"); },
     "Chinese.lng for locale 2052: missing; English texts are shown",
     [](Engine& e) {
         // Falling back to English also changes the reported locale.
         EXPECT_EQ(e.language().lcid, kLcidEnglishUs);
         EXPECT_EQ(TranslateText("On2"), "On"); // the English pack, not the raw key
     }},
    {"chosen language pack is a folder", [](Layout& l) { MakeFolder(l.app / "Languages/Chinese.lng"); },
     "Chinese.lng for locale 2052: not a regular file; English texts are shown",
     [](Engine& e) { EXPECT_EQ(e.language().lcid, kLcidEnglishUs); }},
    {"chosen language pack empty", [](Layout& l) { l.root.Write("app/Languages/Chinese.lng", ""); },
     "Chinese.lng for locale 2052: empty", [](Engine&) { EXPECT_EQ(TranslateText("On2"), "On"); }},
    {"chosen language pack malformed",
     [](Layout& l) {
         l.root.Write("app/Languages/Chinese.lng",
                      "[ProgramOutStr]\nOn2=\xE5\xBC\x80\nno equals sign\n\xff\xfe\n");
     },
     "lines are neither a section, a key nor a comment and are ignored (the first is line 3)",
     [](Engine& e) {
         EXPECT_EQ(e.language().lcid, kLcidChineseSimplified);
         EXPECT_EQ(TranslateText("On2"), "\xE5\xBC\x80");
     }},
    {"Language.ini is a folder", [](Layout& l) { MakeFolder(l.app / "Languages/Language.ini"); },
     "Language.ini cannot be read (not a regular file)",
     [](Engine& e) { EXPECT_EQ(e.language().lcid, kLcidEnglishUs); }},
    {"English pack missing as well",
     [](Layout& l) {
         // With neither pack present, no pack is loaded and texts are shown as written.
         fs::remove(l.app / "Languages/Chinese.lng");
         fs::remove(l.app / "Languages/English.lng");
     },
     "English.lng: missing; the texts are shown as written",
     [](Engine& e) { EXPECT_FALSE(e.language().packLoaded); }},
};

class EngineFileFaultTest : public ::testing::TestWithParam<FileFault> {
protected:
    // The log is closed after every case, before the next Layout makes another home.
    void TearDown() override { CloseLogForTests(); }
};

TEST_P(EngineFileFaultTest, StartsLogsTheFaultAndRuns) {
    const FileFault& fault = GetParam();
    Layout layout;
    fault.arrange(layout);
    std::vector<std::string> notes;
    Engine engine(layout.Options(notes));
    // Every case must reach Running with the store open, the link up and the notifier silent,
    // since none of these files concerns the device list.
    ASSERT_EQ(engine.Begin(), Engine::Start::Running) << fault.what;
    EXPECT_TRUE(engine.storeOpen());
    EXPECT_TRUE(engine.linkRunning()) << engine.linkError();
    EXPECT_TRUE(notes.empty()) << fault.what << ": nothing here keeps the device list from working";
    EXPECT_NE(LogText().find(fault.logged), std::string::npos) << fault.what << "\n" << LogText();
    fault.check(engine);
}

// Cases are named by index because their descriptions hold spaces and punctuation, which gtest
// names do not allow.
INSTANTIATE_TEST_SUITE_P(Files, EngineFileFaultTest, ::testing::ValuesIn(kFileFaults),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(EngineStartTest, LogFolderThatCannotBeWrittenLeavesARunWithoutLog) {
    Layout layout;
    // A plain file named Logs stands where the log folder belongs, so creating the folder fails
    // with "Not a directory" and the run continues with no log path.
    layout.root.Write("home/Logs", "a file where the folder belongs");
    std::vector<std::string> notes;
    Engine engine(layout.Options(notes));
    ASSERT_EQ(engine.Begin(), Engine::Start::Running);
    EXPECT_NE(engine.logError().find("Not a directory"), std::string::npos) << engine.logError();
    EXPECT_TRUE(LogFilePath().empty());
    EXPECT_TRUE(engine.storeOpen());
    EXPECT_TRUE(engine.linkRunning()) << engine.linkError();
    CloseLogForTests();
}

TEST(EngineStartTest, DataMdbThatCannotBeCreatedIsToldOnceAndTheLinkStillRuns) {
    Layout layout;
    // A non-empty folder at data.mdb keeps the store from being created; the notifier gets the
    // message once, and the link still starts.
    MakeFolder(layout.home / "data.mdb");
    std::vector<std::string> notes;
    Engine engine(layout.Options(notes));
    ASSERT_EQ(engine.Begin(), Engine::Start::Running);
    EXPECT_FALSE(engine.storeOpen());
    EXPECT_EQ(notes, std::vector<std::string>{kOpenFailed});
    EXPECT_EQ(engine.storeError(), kOpenFailed);
    EXPECT_TRUE(engine.linkRunning()) << engine.linkError();
    EXPECT_NE(LogText().find("the device store could not be opened"), std::string::npos);
    CloseLogForTests();
}

// Builds a distinct record for each n. The MAC's last two bytes hold n in hex, so n=300 gives
// 02:00:00:00:01:2c, and the IP cycles through .1 to .250.
ap_info_stu Device(int n) {
    ap_info_stu record;
    char mac[18];
    std::snprintf(mac, sizeof mac, "02:00:00:00:%02x:%02x", n / 256, n % 256);
    record.set_mac(mac);
    record.set_ip("192.168.1." + std::to_string(n % 250 + 1));
    record.set_ap_name("dev-" + std::to_string(n));
    return record;
}

TEST(EngineStartTest, DiskFullWhileRunningIsToldOnceAndNothingIsLost) {
    Layout layout;
    std::vector<std::string> notes;
    Engine engine(layout.Options(notes));
    ASSERT_EQ(engine.Begin(), Engine::Start::Running);
    ASSERT_TRUE(engine.storeOpen());
    // No SIGXFSZ handling here: the engine's own keeps the process alive past the limit.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit full = saved;
    // Setting the soft file-size limit to the store's present size makes any write that grows the
    // file fail, as a full disk would.
    full.rlim_cur = fs::file_size(engine.store().path());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    constexpr int kDevices = 300;
    // Of the 300 saves made under the limit, the notifier must be told only once, not once per
    // failed save.
    for (int n = 0; n < kDevices; ++n) {
        engine.store().SaveApInfo(Device(n));
    }
    // The limit is restored before the expectations, so a failing one cannot leave the process
    // capped.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(notes, std::vector<std::string>{kCannotWrite});
    EXPECT_TRUE(engine.storeError().empty());
    // After the limit is lifted, another save succeeds and all 301 MACs are listed, so the records
    // saved under the limit were kept.
    ASSERT_TRUE(engine.store().SaveApInfo(Device(kDevices)));
    std::vector<std::string> macs;
    ASSERT_TRUE(engine.store().GetAllApMac(macs));
    EXPECT_EQ(macs.size(), static_cast<std::size_t>(kDevices + 1));
    CloseLogForTests();
}

} // namespace
} // namespace cpe
