#pragma once

#include "cli/Command.h"

#include <memory>

namespace cpe::cli {

// cpe-cli serve: the engine without a window, watching its segment and exporting it over HTTP.
std::unique_ptr<Command> MakeServeCommand();

} // namespace cpe::cli
