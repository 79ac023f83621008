#pragma once

#include "SimFleet.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace cpe::sim {

// Run-time churn for long runs: commands read line by line from a FIFO (or any readable file),
// one per line, devices by their index in the fleet:
//   silence I SECONDS   device I sends and answers nothing for SECONDS, then carries on
//   restart I           device I restarts (silent for the reboot time, then unmanaged)
//   move I A.B.C.D      device I sends from another address from now on
//   dump PATH           writes every device's state as JSON to PATH, then prints "dumped PATH"
// A command that cannot be carried out is reported on stderr and otherwise ignored.
class SimControl {
public:
    SimControl(SimFleet& fleet, std::ostream& replies) : fleet_(fleet), replies_(replies) {}
    ~SimControl();
    SimControl(const SimControl&) = delete;
    SimControl& operator=(const SimControl&) = delete;

    // Opens the FIFO without waiting for a writer (and holds it open itself, so a writer that
    // comes and goes never ends the stream).
    bool Open(const std::string& path, std::string& why);
    int Fd() const { return fd_; }
    void OnReadable();
    // One command line; false with `why` when it was refused.
    bool Execute(std::string_view line, std::string& why);

private:
    SimFleet& fleet_;
    std::ostream& replies_;
    int fd_ = -1;
    std::string rest_;

    bool DeviceIndex(std::string_view text, std::size_t& index, std::string& why) const;
};

} // namespace cpe::sim
