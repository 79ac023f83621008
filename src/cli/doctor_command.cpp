#include "cli/doctor_command.h"

#include "cli/discover_command.h"
#include "core/Settings.h"
#include "core/paths.h"
#include "doctor/Doctor.h"

namespace cpe::cli {

int RunDoctorCommand(const DoctorArgs& args, std::ostream& out) {
    doctor::DoctorOptions options;
    const AppPaths paths = ResolveAppPaths(options.paths);
    options.loopback =
        args.loopback ||
        Settings::LoadLayered(paths.appDir / kSettingFileName, UserSettingsFile(paths)).loopback;
    const auto results = doctor::RunDoctor(options);
    for (const auto& result : results) {
        out << doctor::RenderLine(result) << '\n';
    }
    return doctor::AnyFailed(results) ? kExitFailure : kExitOk;
}

} // namespace cpe::cli
