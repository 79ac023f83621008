#pragma once

#include "NamespacePair.h"
#include "SimFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cpe::e2e {

// cpe-cli as a child process with its lock, log, database and settings in the test's folder.
// The settings retry an unanswered request twice, 200 ms apart, so a silent device is given up
// within a second instead of eight.
class CliOpsFixture : public SimFixture {
protected:
    struct Run {
        int rc = -1;
        std::string out, err;
    };

    void SetUp() override {
        SimFixture::SetUp();
        std::ofstream(PathIn("Setting.ini"))
            << "[Setting]\nretransmission_max=2\nretransmission_interval=200\n";
    }

    // `home`: the command keeps its data in the test's folder (every command but adapters).
    Run Cli(std::vector<std::string> args, bool home = true) {
        const char* bin = std::getenv("CPE_BIN_DIR");
        std::string command =
            "XDG_RUNTIME_DIR='" + Folder() + "' '" + std::string(bin ? bin : ".") + "/cpe-cli'";
        for (const auto& a : args) {
            command += " '" + a + "'";
        }
        command += (home ? " --home '" + Folder() + "'" : std::string()) + " >'" + PathIn("out.txt") +
                   "' 2>'" + PathIn("err.txt") + "'";
        Run run;
        run.rc = RunCommand({"sh", "-c", command});
        run.out = Slurp(PathIn("out.txt"));
        run.err = Slurp(PathIn("err.txt"));
        return run;
    }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The requests the simulator received for `mac` other than discovery, reports, heartbeat
    // acknowledgements and releases: what a change sent, each distinct request once (a
    // retransmission pass may send one again before its answer is in).
    std::vector<nlohmann::json> Changes(const std::string& mac) {
        Events().Refresh();
        std::vector<nlohmann::json> changes;
        for (const auto& line : Events().Matching({{"dir", "rx"}, {"mac", mac}})) {
            const int type = line.value("msg_type", 0);
            const bool repeat = std::any_of(changes.begin(), changes.end(), [&](const nlohmann::json& c) {
                return c["msg_type"] == line["msg_type"] && c["payload"] == line["payload"];
            });
            if (type != 1 && type != 2 && type != 15 && type != 17 && !repeat) {
                changes.push_back(line);
            }
        }
        return changes;
    }
};

} // namespace cpe::e2e
