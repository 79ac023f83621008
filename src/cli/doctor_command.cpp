/*
 * Runs the `cpe-cli doctor` checks and prints one rendered line per result. Loopback mode is on
 * when --loopback is given or when the settings, layered from the application folder's settings
 * file and the user settings file, turn it on. Every line is printed before the exit code is
 * chosen.
 */
#include "cli/doctor_command.h"

#include "cli/discover_command.h"
#include "core/Settings.h"
#include "core/paths.h"
#include "doctor/Doctor.h"

#include <iostream>

namespace cpe::cli {

int RunDoctorCommand(const DoctorArgs& args, std::ostream& out) {
    doctor::DoctorOptions options;
    // The paths come from the options' own path settings, so the settings read here are the same
    // ones the checks use.
    const AppPaths paths = ResolveAppPaths(options.paths);
    options.loopback =
        args.loopback ||
        Settings::LoadLayered(paths.appDir / kSettingFileName, UserSettingsFile(paths)).loopback;
    const auto results = doctor::RunDoctor(options);
    for (const auto& result : results) {
        out << doctor::RenderLine(result) << '\n';
    }
    // Any failed check makes the whole command exit with kExitFailure; otherwise kExitOk.
    return doctor::AnyFailed(results) ? kExitFailure : kExitOk;
}

namespace {

class DoctorCommand final : public Command {
public:
    DoctorCommand() : Command("doctor", "tell why a search may find no device: one line per check") {}
    // The command writes to standard output; RunDoctorCommand takes the stream as a parameter so
    // it can also write elsewhere.
    int Run() override { return RunDoctorCommand(args_, std::cout); }

protected:
    void AddOptions(CLI::App& c) override {
        c.add_flag("--loopback", args_.loopback, "check lo only, as the console's loopback mode");
    }

private:
    DoctorArgs args_;
};

} // namespace

std::unique_ptr<Command> MakeDoctorCommand() {
    return std::make_unique<DoctorCommand>();
}

} // namespace cpe::cli
