#pragma once

#include "cli/device_output.h"

#include <ostream>

namespace cpe::cli {

// The adapters a search would use (lo alone with `loopback`): name, MAC, description, addresses.
int RunAdapters(bool loopback, OutputFormat format, std::ostream& out);

} // namespace cpe::cli
