#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cpe::e2e {

// cpe-sim (or another program of ours that prints "ready", such as cpe-fileserver) as a child
// process: started with arguments (optionally behind a prefix such as "ip netns exec NAME"), ready
// once it printed "ready", stopped by its pid.
class SimProcess {
public:
    SimProcess() = default;
    // `ready`: how the line the child prints once it is ready begins ("ready" for cpe-sim and
    // cpe-fileserver, "serving " for cpe-cli serve); empty: Start does not wait.
    explicit SimProcess(std::string program, std::string ready = "ready")
        : program_(std::move(program)), ready_(std::move(ready)) {}
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The cpe-sim of this build: $CPE_BIN_DIR/cpe-sim, else the path compiled in.
    static std::string DefaultPath();

    // Starts the simulator and waits up to `timeout` for its "ready" line. On failure the child
    // is stopped and `why` says what happened (with the child's stderr when it exited).
    bool Start(const std::vector<std::string>& args, std::chrono::milliseconds timeout, std::string& why,
               const std::vector<std::string>& prefix = {});

    // SIGTERM, then SIGKILL after `grace`. Returns the exit status (-1 when never started).
    int Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

    pid_t Pid() const { return pid_; }
    bool Running() const;

    // The next line the child printed after "ready", waiting at most `timeout`.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    // What the child wrote on stderr so far.
    std::string StderrText() const;
    // The whole line that said it was ready.
    const std::string& ReadyLine() const { return readyLine_; }

private:
    std::string program_;
    std::string ready_ = "ready";
    std::string readyLine_;
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string stdoutRest_;
    std::string stderrPath_;
};

} // namespace cpe::e2e
