#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cpe::cli {

struct ExportArgs {
    SessionArgs session; // format json (default) or csv
    std::vector<std::string> macs;
    std::string model; // type code or name; empty: every model
    bool withSecrets = false;
    std::string output; // empty: standard output
};

// Every found device's settings from a fresh report, under configure's keys, sorted by MAC.
int RunExport(const ExportArgs& args, std::ostream& out, std::ostream& err);

std::unique_ptr<Command> MakeExportCommand();

} // namespace cpe::cli
