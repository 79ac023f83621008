#include "link/raw_frame_send.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

// cpe-rawframe on the namespace's lo: it sends a discovery frame, refuses anything else, and
// names the fix when it lacks its privilege.
namespace cpe {
namespace {

std::filesystem::path Helper() {
    const char* bin = std::getenv("CPE_BIN_DIR");
    return bin ? std::filesystem::path(bin) / kRawFrameHelperName : std::filesystem::path();
}

RawDiscoverFrame Frame() {
    RawDiscoverFrame frame{};
    EXPECT_TRUE(BuildRawDiscoverFrame(frame, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {0, 0, 0, 0, 0, 0},
                                      "127.0.0.1", "127.255.255.255"));
    return frame;
}

// How a command ended, with what it wrote, so a failed check shows the helper's own words.
struct Outcome {
    int status = -1; // exit status; -1 when it did not exit (a signal ended it)
    std::string output;
};

Outcome RunCommand(const std::string& command) {
    Outcome outcome;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        outcome.output = "popen failed";
        return outcome;
    }
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        outcome.output.append(buffer, n);
    }
    const int rc = ::pclose(pipe);
    outcome.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return outcome;
}

// The helper's run ended with `status`; else the failure shows its output.
void ExpectStatus(const std::string& command, int status) {
    const Outcome outcome = RunCommand(command);
    EXPECT_EQ(outcome.status, status) << command << "\n" << outcome.output;
}

TEST(RawFrameHelperProgram, SendsRefusesAndNamesTheMissingPrivilege) {
    ASSERT_FALSE(Helper().empty()) << "CPE_BIN_DIR";
    std::string error;
    EXPECT_TRUE(RunRawFrameHelper(Helper(), "lo", Frame(), &error)) << error;

    const std::string helper = Helper().string();
    RawDiscoverFrame forged = Frame();
    forged[raw_offset::kPayload + 4] = 9; // another message type
    ExpectStatus(helper + " lo " + RawFrameToHex(forged), kRawUsage);
    ExpectStatus(helper + " ../lo " + RawFrameToHex(Frame()), kRawUsage);
    ExpectStatus(helper + " lo", kRawUsage);

    if (RunCommand("command -v capsh").status != 0) {
        GTEST_SKIP() << "capsh (libcap2-bin) is needed to drop the privilege";
    }
    ExpectStatus("capsh --drop=cap_net_raw -- -c '" + helper + " lo " + RawFrameToHex(Frame()) + "'",
                 kRawDenied);
}

TEST(RawFrameHelperProgram, MissingHelperIsAnError) {
    std::string error;
    EXPECT_FALSE(RunRawFrameHelper("/nonexistent/cpe-rawframe", "lo", Frame(), &error));
    EXPECT_NE(error.find("/nonexistent/cpe-rawframe"), std::string::npos) << error;
}

} // namespace
} // namespace cpe
