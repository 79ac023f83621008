#include "link/raw_frame_send.h"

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

int Status(const std::string& command) {
    const int rc = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(RawFrameHelperProgram, SendsRefusesAndNamesTheMissingPrivilege) {
    ASSERT_FALSE(Helper().empty()) << "CPE_BIN_DIR";
    std::string error;
    EXPECT_TRUE(RunRawFrameHelper(Helper(), "lo", Frame(), &error)) << error;

    const std::string helper = Helper().string();
    RawDiscoverFrame forged = Frame();
    forged[raw_offset::kPayload + 4] = 9; // another message type
    EXPECT_EQ(Status(helper + " lo " + RawFrameToHex(forged)), kRawUsage);
    EXPECT_EQ(Status(helper + " ../lo " + RawFrameToHex(Frame())), kRawUsage);
    EXPECT_EQ(Status(helper + " lo"), kRawUsage);

    if (Status("command -v capsh >/dev/null") != 0) {
        GTEST_SKIP() << "capsh (libcap2-bin) is needed to drop the privilege";
    }
    EXPECT_EQ(Status("capsh --drop=cap_net_raw -- -c '" + helper + " lo " + RawFrameToHex(Frame()) + "'"),
              kRawDenied);
}

TEST(RawFrameHelperProgram, MissingHelperIsAnError) {
    std::string error;
    EXPECT_FALSE(RunRawFrameHelper("/nonexistent/cpe-rawframe", "lo", Frame(), &error));
    EXPECT_NE(error.find("/nonexistent/cpe-rawframe"), std::string::npos) << error;
}

} // namespace
} // namespace cpe
