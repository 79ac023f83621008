#pragma once

#include "cli/Command.h"
#include "cli/device_output.h"

#include <memory>
#include <ostream>

namespace cpe::cli {

// The adapters a search would use (lo alone with `loopback`): name, MAC, description, addresses.
int RunAdapters(bool loopback, OutputFormat format, std::ostream& out);

// cpe-cli adapters.
std::unique_ptr<Command> MakeAdaptersCommand();

} // namespace cpe::cli
