/*
 * Tests the process-wide log file: OpenLog makes <dir>/Logs and a file named from the start time,
 * while WriteLog and the CPE_LOG and LOG_INFO macros each write one "\r\n"-ended line with time,
 * level, thread and origin. Each test starts and ends with CloseLogForTests and a removed
 * temporary folder, so no test sees another's log. The tests cover line format, concurrent
 * writers, a second process in the same second, an unwritable folder, a full disk and the size cap
 * with its error reserve.
 */
#include "link/log.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cpe {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloseLogForTests();
        // The pid and test name keep each run's and each test's folder apart.
        dir_ = fs::temp_directory_path() / ("cpe-log-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override {
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    std::string Contents() {
        // Read in binary so the "\r\n" line ends reach the checks unchanged.
        std::ifstream in(LogFilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

void LogSomething(int level, const char* text) {
    // The format test expects this function's signature in each line's origin, so the line must be
    // logged from here.
    CPE_LOG(level, "%s", text);
}

TEST_F(LogTest, CreatesMissingFoldersAndNamesFileFromStartTime) {
    fs::path nested = dir_ / "a" / "b";
    std::time_t before = std::time(nullptr);
    ASSERT_TRUE(OpenLog(nested));
    std::time_t after = std::time(nullptr);
    fs::path file = LogFilePath();
    EXPECT_EQ(file.parent_path(), nested / "Logs");
    bool matched = false;
    // Each second from before to after is tried, since the clock may tick while OpenLog runs.
    for (std::time_t t = before; t <= after; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char name[32];
        std::strftime(name, sizeof name, "%Y%m%d%H%M%S.log", &tm);
        matched = matched || file.filename() == name;
    }
    EXPECT_TRUE(matched) << file;
}

TEST_F(LogTest, LineFormatAndLevels) {
    ASSERT_TRUE(OpenLog(dir_));
    LogSomething(kLogError, "socket bind fail");
    // Level 2 is written as INFO.
    LogSomething(2, "level two");
    // The text goes in through "%s", so its % is not read as a format.
    LogSomething(kLogInfo, "100% done");
    std::string text = Contents();
    const std::regex line(
        R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{4}\]\[(INFO|ERROR)\]\[ThreadID: \d+\]\[[^\]]*LogSomething\(int, const char\*\)[^\]]*:\d+\](.*)\r\n)");
    std::vector<std::string> levels, messages;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        levels.push_back((*it)[1]);
        messages.push_back((*it)[2]);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"ERROR", "INFO", "INFO"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"socket bind fail", "level two", "100% done"}));
}

TEST_F(LogTest, EmptyMessageEndsWithOriginAndLongMessageFitsWhole) {
    ASSERT_TRUE(OpenLog(dir_));
    const char* empty = "";
    // An empty message leaves the line ending right after the origin. The 100000-byte message
    // below must appear whole.
    WriteLog("void f()", kLogInfo, 7, empty, 0);
    std::string big(100000, 'x');
    WriteLog("void g()", kLogInfo, 8, "%s", big.c_str());
    std::string text = Contents();
    EXPECT_NE(text.find("[void f():7]\r\n"), std::string::npos);
    EXPECT_NE(text.find("[void g():8]" + big + "\r\n"), std::string::npos);
}

TEST_F(LogTest, OriginCutAt512Bytes) {
    ASSERT_TRUE(OpenLog(dir_));
    std::string signature(1000, 's');
    WriteLog(signature.c_str(), kLogInfo, 1, "after");
    std::string text = Contents();
    // 511 characters of "[sss..." then the message.
    EXPECT_NE(text.find("[" + std::string(510, 's') + "after\r\n"), std::string::npos);
}

TEST_F(LogTest, WithoutFileWritesReturnFalse) {
    EXPECT_FALSE(WriteLog("void f()", 0, 1, "dropped"));
}

TEST_F(LogTest, ThreadsNeverInterleaveLines) {
    ASSERT_TRUE(OpenLog(dir_));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // 4 threads of 500 lines give 2000 lines.
                LOG_INFO("thread %d line %d %s", t, i, "payload-payload-payload");
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    std::istringstream in(Contents());
    std::string l;
    int count = 0;
    const std::regex whole(
        R"(\[.*\]\[INFO\]\[ThreadID: \d+\]\[.*\]thread \d line \d+ payload-payload-payload\r)");
    // getline drops the "\n" and leaves the "\r" the pattern expects, so a line merged from two
    // threads fails the whole-line match.
    while (std::getline(in, l)) {
        ASSERT_TRUE(std::regex_match(l, whole)) << l;
        ++count;
    }
    EXPECT_EQ(count, 2000);
}

TEST_F(LogTest, SecondProcessInTheSameSecondRunsWithoutLog) {
    // Retried when the second boundary falls between the two starts.
    for (int attempt = 0; attempt < 5; ++attempt) {
        CloseLogForTests();
        fs::remove_all(dir_);
        std::time_t first = std::time(nullptr);
        ASSERT_TRUE(OpenLog(dir_));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CloseLogForTests(); // a new process has no log of its own yet
            bool opened = OpenLog(dir_);
            bool wrote = WriteLog("void child()", 0, 1, "from the second process");
            ::_exit(opened || wrote ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (std::time(nullptr) != first) {
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process opened or wrote a log";
        EXPECT_EQ(Contents().find("second process"), std::string::npos);
        return;
    }
    GTEST_SKIP() << "could not start two processes within one second";
}

TEST_F(LogTest, UnwritableFolderGivesTheReasonAndNoLog) {
    // A file where the Logs folder belongs stops root as well as anyone else.
    fs::create_directories(dir_);
    std::ofstream(dir_ / "Logs") << "not a folder";
    std::string why;
    EXPECT_FALSE(OpenLog(dir_, &why));
    EXPECT_NE(why.find("Not a directory"), std::string::npos) << why;
    EXPECT_NE(why.find((dir_ / "Logs").string()), std::string::npos) << why;
    EXPECT_FALSE(WriteLog("void f()", 0, 1, "dropped"));
}

TEST_F(LogTest, LinesLostToAFullDiskAreCountedInTheNextLineWritten) {
    ASSERT_TRUE(OpenLog(dir_));
    LogSomething(0, "before");
    // The file may not grow: every write fails as on a full disk (EFBIG instead of ENOSPC).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit full = saved;
    full.rlim_cur = fs::file_size(LogFilePath());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    bool anyWritten = false;
    for (int i = 0; i < 3; ++i) {
        anyWritten = WriteLog("void f()", 0, 1, "lost %d", i) || anyWritten;
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(anyWritten);
    EXPECT_TRUE(WriteLog("void f()", 0, 1, "after"));
    const std::string text = Contents();
    EXPECT_EQ(text.find("lost "), std::string::npos);
    const auto notice = text.find("[ERROR]");
    ASSERT_NE(notice, std::string::npos) << text;
    // "File too large" is the EFBIG message. The count covers the three lost lines, and the notice
    // comes before "after".
    EXPECT_NE(text.find("3 log lines before this one could not be written: File too large"),
              std::string::npos)
        << text;
    EXPECT_LT(notice, text.find("after"));
}

// A small cap: INFO lines stop at it behind one ERROR line that says so, errors go on into the
// reserve (an eighth of the cap), and a last line tells when that is used up as well.
TEST_F(LogTest, CapStopsInfoLinesWithOneClosingLineAndKeepsErrorsWithinTheReserve) {
    constexpr std::uint64_t kCap = 4096;
    ASSERT_TRUE(OpenLog(dir_, nullptr, kCap));
    int written = 0;
    // INFO lines are written until one is refused, with at most 1000 tries.
    while (WriteLog("void f()", kLogInfo, 1, "filler %d", written) && written < 1000) {
        ++written;
    }
    ASSERT_GT(written, 5);
    ASSERT_LT(written, 1000);
    const std::uintmax_t atCap = fs::file_size(LogFilePath());
    EXPECT_LE(atCap, kCap + 512); // the lines up to the cap and the closing line
    EXPECT_FALSE(WriteLog("void f()", kLogInfo, 1, "info after the cap"));
    EXPECT_TRUE(WriteLog("void f()", kLogError, 1, "failure after the cap"));

    std::string text = Contents();
    const std::string closing = "the log reached its cap of 4096 bytes";
    ASSERT_NE(text.find(closing), std::string::npos) << text;
    // find equal to rfind means the closing line was written once.
    EXPECT_EQ(text.find(closing), text.rfind(closing));
    EXPECT_NE(text.find("[ERROR][ThreadID"), std::string::npos);
    EXPECT_LT(text.find("filler " + std::to_string(written - 1) + "\r\n"), text.find(closing));
    EXPECT_EQ(text.find("info after the cap"), std::string::npos);
    EXPECT_GT(text.find("failure after the cap"), text.find(closing));

    int errors = 0;
    while (WriteLog("void f()", kLogError, 1, "failure %d", errors) && errors < 1000) {
        ++errors;
    }
    EXPECT_LT(errors, 1000);
    EXPECT_FALSE(WriteLog("void f()", kLogError, 1, "failure past the reserve"));
    text = Contents();
    EXPECT_NE(text.find("reserve for errors is used up too"), std::string::npos);
    EXPECT_EQ(text.find("failure past the reserve"), std::string::npos);
    // 4096 for the cap, 512 (a quarter of... no: an eighth of 4096) for the reserve, and 512 for
    // the closing lines, at most 5120 bytes.
    EXPECT_LE(fs::file_size(LogFilePath()), kCap + kCap / 8 + 512);
}

} // namespace
} // namespace cpe
