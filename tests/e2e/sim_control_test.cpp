// cpe-sim's run-time churn commands, through its control FIFO, judged by its own state dump.
#include "SimProcess.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// Each test gets its own temporary directory holding the control FIFO, a cpe-sim run on loopback
// with four devices and seed 3 that reads commands from that FIFO, and this side's write end of
// it.
class SimControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/cpe-sim-control-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fifo_ = (dir_ / "control").string();
        // The FIFO has to exist before the simulator starts, because its path is passed to it with
        // --control.
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        std::string why;
        ASSERT_TRUE(sim_.Start({"--loopback", "--devices", "4", "--seed", "3", "--control", fifo_}, 20s, why))
            << why;
        // Opening a FIFO write-only blocks until a reader has it open, so this comes after the
        // simulator has started.
        control_ = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(control_, 0);
    }
    void TearDown() override {
        // control_ is still -1 when SetUp stopped before opening the FIFO.
        if (control_ >= 0) {
            ::close(control_);
        }
        sim_.Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Send(const std::string& lines) {
        // A short or failed write fails the test. Several newline-ended commands may go in one
        // write.
        ASSERT_EQ(::write(control_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    // Waits for the simulator's "dumped <path>" line before reading, so the file is complete.
    // Parsing with exceptions off gives a discarded value on bad JSON instead of throwing.
    nlohmann::json Dump() {
        const std::string path = (dir_ / "truth.json").string();
        Send("dump " + path + "\n");
        std::string line;
        EXPECT_TRUE(sim_.ReadLine(line, 10s));
        EXPECT_EQ(line, "dumped " + path);
        std::ifstream in(path);
        return nlohmann::json::parse(in, nullptr, false);
    }

    std::filesystem::path dir_;
    std::string fifo_;
    int control_ = -1;
    SimProcess sim_;
};

TEST_F(SimControlTest, SilenceMoveAndRestartShowInTheDump) {
    const nlohmann::json before = Dump();
    ASSERT_EQ(before.at("devices").size(), 4u);
    for (const auto& d : before.at("devices")) {
        EXPECT_TRUE(d.at("online").get<bool>());
        EXPECT_EQ(d.at("reported_at").get<double>(), -1.0); // no console has asked for a report
    }
    Send("silence 0 30\nmove 1 127.3.0.9\nrestart 2\n");
    const nlohmann::json after = Dump();
    const auto& devices = after.at("devices");
    EXPECT_FALSE(devices[0].at("online").get<bool>());
    EXPECT_EQ(devices[1].at("ip"), "127.3.0.9");
    EXPECT_GE(devices[1].at("moved_at").get<double>(), 0.0);
    EXPECT_FALSE(devices[2].at("online").get<bool>()); // silent for the reboot time
    EXPECT_TRUE(devices[3].at("online").get<bool>());
}

TEST_F(SimControlTest, RefusedCommandsAreToldAndChangeNothing) {
    // Each line is refused for a different reason: index 9 is beyond the four devices, the address
    // does not parse, the verb is unknown, and the number of seconds is negative.
    Send("silence 9 10\nmove 0 not-an-address\nfly 1\nsilence 1 -5\n");
    const nlohmann::json truth = Dump(); // answered after the refused lines: they were all read
    for (const auto& d : truth.at("devices")) {
        EXPECT_TRUE(d.at("online").get<bool>());
        // A negative moved_at means the device was never moved, unlike the value of zero or more
        // after "move".
        EXPECT_LT(d.at("moved_at").get<double>(), 0.0);
    }
    const std::string err = sim_.StderrText();
    EXPECT_NE(err.find("\"silence 9 10\" refused: no device 9"), std::string::npos) << err;
    EXPECT_NE(err.find("not an address: not-an-address"), std::string::npos) << err;
    EXPECT_NE(err.find("\"fly 1\" refused: unknown command"), std::string::npos) << err;
    EXPECT_NE(err.find("not a number of seconds: -5"), std::string::npos) << err;
}

} // namespace
} // namespace cpe::e2e
