#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace cpe::cli {

struct ApplyArgs {
    SessionArgs session;
    std::string file;
    bool yes = false;          // no confirmation
    std::size_t inFlight = 32; // devices being changed at one time
};

// The fleet file's plan, confirmed (unless --yes), sent through the configuration dialog's forms
// and save order, every device verified from a fresh report.
int RunApply(const ApplyArgs& args, std::istream& in, std::ostream& out, std::ostream& err);

std::unique_ptr<Command> MakeApplyCommand();

} // namespace cpe::cli
