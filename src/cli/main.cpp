/*
 * Builds the command-line tool: each command registers its options on one CLI11 app that requires
 * exactly one subcommand, the arguments are parsed, the stop signals are blocked, and the chosen
 * command's Run gives the process exit code. Parse errors and --help go through app.exit, which
 * prints them. A zero result from app.exit maps to kExitOk and any other result maps to
 * kExitUsage. Registration must come before parsing. The signal block must come after parsing and
 * before Run, so that threads started by a command inherit it.
 */
#include "cli/CliSession.h"
#include "cli/Command.h"
#include "cli/adapters_command.h"
#include "cli/apply_command.h"
#include "cli/bridge_command.h"
#include "cli/configure_command.h"
#include "cli/discover_command.h"
#include "cli/doctor_command.h"
#include "cli/export_command.h"
#include "cli/maintenance_command.h"
#include "cli/plan_command.h"
#include "cli/rename_command.h"
#include "cli/serve_command.h"
#include "cli/set_ip_command.h"
#include "cli/survey_command.h"
#include "cli/switch_command.h"
#include "cli/upgrade_command.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <memory>
#include <vector>

namespace {

using namespace cpe::cli;

// SIGINT and SIGTERM are taken by the command's own wait (sigtimedwait); blocked here, before
// any thread exists, so no thread of the link is interrupted by them.
void BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Threads created after this call inherit the mask, so SIGINT and SIGTERM stay pending until
    // the command's sigtimedwait collects them instead of interrupting a link thread.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Every command, in the order --help lists them.
std::vector<std::unique_ptr<Command>> Commands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(MakeListCommand());
    commands.push_back(MakeScanMacCommand());
    commands.push_back(MakeConfigureCommand());
    commands.push_back(MakeExportCommand());
    commands.push_back(MakePlanCommand());
    commands.push_back(MakeApplyCommand());
    commands.push_back(MakeRenameCommand());
    commands.push_back(MakeSetIpCommand());
    commands.push_back(MakeSwitchCommand());
    commands.push_back(MakeSurveyCommand());
    commands.push_back(MakeBridgeCommand());
    commands.push_back(MakeRebootCommand());
    commands.push_back(MakeRestoreCommand());
    commands.push_back(MakeUpgradeCommand());
    commands.push_back(MakeAdaptersCommand());
    commands.push_back(MakeDoctorCommand());
    commands.push_back(MakeServeCommand());
    return commands;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Korva CPE Assistant engine without a window"};
    // With a positive count, CLI11 sets both the minimum and the maximum, so none or two
    // subcommands is a parse error.
    app.require_subcommand(1);
    const std::vector<std::unique_ptr<Command>> commands = Commands();
    for (const auto& command : commands) {
        command->Register(app);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the error or the help text and returns its code. A --help request
        // returns 0, which is why that case still exits with kExitOk.
        const int rc = app.exit(e);
        return rc == 0 ? kExitOk : kExitUsage;
    }
    BlockStopSignals();
    for (const auto& command : commands) {
        if (command->Chosen()) {
            return command->Run();
        }
    }
    // Reached only if no registered command reports itself chosen after a successful parse.
    return kExitUsage;
}
