#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cpe {

// Where the console finds its files.
// - appDir: the read-only resources (default Setting.ini, Languages/, Skin/, Help/, service/). A
//   build tree keeps them beside the programs; an installed console finds them in the shared data
//   folder (share/korva-cpe-assistant), so the first folder of ResourceSearchOrder() that holds
//   them wins.
// - configDir: the operator's own Setting.ini, whose keys override the defaults
//   ($XDG_CONFIG_HOME/korva-cpe-assistant).
// - dataDir: Logs/ and data.mdb: beside the programs in a writable build tree, otherwise
//   $XDG_STATE_HOME/korva-cpe-assistant.
// A home folder (--home) replaces both the data and the config folder, so tests see nothing of
// the operator's own files.
struct AppPaths {
    std::filesystem::path appDir;
    std::filesystem::path dataDir;
    std::filesystem::path configDir;
    bool resourcesBesideProgram = true;
};

// What the resolution depends on; Current() reads the process, tests lay out their own.
struct PathEnvironment {
    std::filesystem::path exeDir;
    std::filesystem::path installDataDir;    // the configured share/korva-cpe-assistant
    std::filesystem::path installLibexecDir; // the configured libexec/korva-cpe-assistant
    std::string xdgStateHome;
    std::string xdgConfigHome;
    std::string home;

    static PathEnvironment Current();
};

inline constexpr const char* kAppFolderName = "korva-cpe-assistant";
inline constexpr const char* kSettingFileName = "Setting.ini";

// The folder of the running program file.
std::filesystem::path ExecutableDir();

// The folders that may hold the resources, in the order they are tried: beside the program, the
// share folder relative to the program (a relocated prefix), then the configured share folder.
std::vector<std::filesystem::path> ResourceSearchOrder(const PathEnvironment& env);
// True when the folder holds the console's resources (its language folder or default settings).
bool HoldsResources(const std::filesystem::path& dir);
// The first folder of the search order that holds them; the program's folder when none does.
std::filesystem::path FindResourceDir(const PathEnvironment& env);

// Resolves every folder; an empty home means no override. Creates the data folder when missing.
AppPaths ResolveAppPaths(const PathEnvironment& env, const std::filesystem::path& home = {});
AppPaths ResolveAppPaths(const std::filesystem::path& home = {});

// A helper program of the console (the file server, the raw frame sender): beside the program in
// a build tree, else in the libexec folder (relative to the program, then as configured). Empty
// when it is nowhere.
std::filesystem::path FindHelperProgram(const PathEnvironment& env, const std::string& name);

// The operator's Setting.ini (may not exist).
std::filesystem::path UserSettingsFile(const AppPaths& paths);

// The process-wide paths, set once at start-up (defaults to ResolveAppPaths()).
const AppPaths& CurrentAppPaths();
void SetCurrentAppPaths(AppPaths paths);

} // namespace cpe
