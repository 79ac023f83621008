#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <memory>
#include <ostream>
#include <string>

// The status page's rename as a command: the new name through the page's own checks, verified
// by a fresh report.
namespace cpe::cli {

int RunRename(const SessionArgs& args, const std::string& mac, const std::string& name, std::ostream& out,
              std::ostream& err);

std::unique_ptr<Command> MakeRenameCommand();

} // namespace cpe::cli
