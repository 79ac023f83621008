#pragma once

#include "HttpProbe.h"
#include "NamespacePair.h"
#include "SimFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cpe::e2e {

// cpe-cli serve as a child process beside a simulated fleet in the test's namespace. Devices
// heartbeat every half second and the agent checks every 1.5 s, so a silent device is down after
// about 3 s and gone after about 6 s (with real devices and the real check: 20 and 40 s).
class AgentFixture : public SimFixture {
protected:
    static constexpr const char* kHeartbeatSeconds = "0.5";
    static constexpr const char* kCheckMs = "1500";

    static std::string Cli() {
        const char* bin = std::getenv("CPE_BIN_DIR");
        return std::string(bin ? bin : ".") + "/cpe-cli";
    }

    void StartFleet(int devices, std::vector<std::string> extra = {}) {
        control_ = PathIn("control");
        ASSERT_EQ(::mkfifo(control_.c_str(), 0600), 0);
        std::vector<std::string> args = {"--loopback",      "--devices", std::to_string(devices),
                                         "--seed",          "5",         "--heartbeat-seconds",
                                         kHeartbeatSeconds, "--control", control_};
        args.insert(args.end(), extra.begin(), extra.end());
        StartSim(args);
        controlFd_ = ::open(control_.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(controlFd_, 0);
    }

    void StartServe(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"serve",  "--loopback", "--listen",   "127.0.0.1:0",
                                         "--home", Folder(),     "--check-ms", kCheckMs};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string why;
        ASSERT_TRUE(serve_.Start(args, std::chrono::seconds(20), why)) << why;
        port_ = ServedPort(serve_.ReadyLine());
        ASSERT_NE(port_, 0) << serve_.ReadyLine();
    }

    void TearDown() override {
        serve_.Stop();
        if (controlFd_ >= 0) {
            ::close(controlFd_);
        }
        SimFixture::TearDown();
    }

    void Control(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(controlFd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    HttpReply Get(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return HttpGet("127.0.0.1", port_, path, timeout);
    }

    // The value of every sample of `family` whose labels contain `labels` (a fragment such as
    // mac="..."), one per line.
    static std::vector<std::string> Samples(const std::string& text, const std::string& family,
                                            const std::string& labels = "") {
        std::vector<std::string> values;
        std::istringstream lines(text);
        std::string line;
        const std::string head = "korva_cpe_" + family;
        while (std::getline(lines, line)) {
            const char next = line.size() > head.size() ? line[head.size()] : '\0';
            if (line.rfind(head, 0) == 0 && (next == '{' || next == ' ') &&
                line.find(labels) != std::string::npos) {
                values.push_back(line.substr(line.rfind(' ') + 1));
            }
        }
        return values;
    }

    static std::size_t CountValue(const std::vector<std::string>& values, const std::string& value) {
        return static_cast<std::size_t>(std::count(values.begin(), values.end(), value));
    }

    // Polls /metrics until `done` holds or the time-out passes; the last text in `text`.
    bool WaitForMetrics(const std::function<bool(const std::string&)>& done, std::string& text,
                        std::chrono::seconds timeout = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            text = Get("/metrics").body;
            if (done(text)) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    SimProcess serve_{Cli(), "serving "};
    std::uint16_t port_ = 0;
    std::string control_;
    int controlFd_ = -1;
};

} // namespace cpe::e2e
