#pragma once

#include "cli/Command.h"

#include <memory>
#include <ostream>

namespace cpe::cli {

struct DoctorArgs {
    bool loopback = false; // also on when the settings say Loopback=1, as for the console
};

// Prints one line per check and returns kExitOk, or kExitFailure when a check failed.
int RunDoctorCommand(const DoctorArgs& args, std::ostream& out);

// cpe-cli doctor.
std::unique_ptr<Command> MakeDoctorCommand();

} // namespace cpe::cli
