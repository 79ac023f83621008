/*
 * Gives each test a fresh folder under /tmp, points the event log reader at events.jsonl in it,
 * and starts the simulator with that same file as its event log. TearDown stops the simulator
 * before it removes the folder, and keeps the folder when CPE_KEEP_E2E is set.
 */
#include "SimFixture.h"

#include <cstdlib>
#include <filesystem>

namespace cpe::e2e {

void SimFixture::SetUp() {
    char folder[] = "/tmp/cpe-e2e-XXXXXX";
    // mkdtemp fills in the XXXXXX of `folder` in place, so the array holds the created path
    // afterwards.
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    events_.SetPath(PathIn("events.jsonl"));
}

void SimFixture::StopSim() {
    const int status = sim_.Stop();
    // -1 means no child ran, so a test that never started the simulator is not failed here.
    if (status != -1) {
        EXPECT_EQ(status, 0) << "cpe-sim did not end cleanly";
    }
}

void SimFixture::TearDown() {
    StopSim();
    if (!folder_.empty() && std::getenv("CPE_KEEP_E2E") == nullptr) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

void SimFixture::StartSim(std::vector<std::string> args, const std::vector<std::string>& prefix,
                          std::chrono::milliseconds timeout) {
    args.push_back("--events");
    args.push_back(PathIn("events.jsonl"));
    std::string why;
    ASSERT_TRUE(sim_.Start(args, timeout, why, prefix)) << why;
}

bool SimFixture::CreatePair(NamespacePair& pair, const NamespacePair::Subnets& subnets) {
    std::string why;
    if (!NamespacePair::Available(why)) {
        // GTEST_SKIP and ASSERT_TRUE return from the function they sit in, so each sits in a
        // lambda and this function returns its own bool; HasFatalFailure then tells a failed
        // create.
        [&] { GTEST_SKIP() << why; }();
        return false;
    }
    [&] { ASSERT_TRUE(pair.Create(subnets, why)) << why; }();
    return !HasFatalFailure();
}

} // namespace cpe::e2e
