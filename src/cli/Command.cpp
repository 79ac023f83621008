/*
 * Adds the command as a subcommand of `app`, then lets it add its options.
 */
#include "cli/Command.h"

namespace cpe::cli {

void Command::Register(CLI::App& app) {
    parser_ = app.add_subcommand(name_, help_);
    AddOptions(*parser_);
}

} // namespace cpe::cli
