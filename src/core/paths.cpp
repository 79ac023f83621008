/*
 * Finds the program's folders: resources from a fixed search order, and config and data folders
 * from a --home override or from the XDG variables. PathEnvironment captures everything the
 * resolution reads, so the pure functions can be tested with a made-up layout. CurrentAppPaths
 * caches one AppPaths for the whole process under a mutex; SetCurrentAppPaths replaces it, and
 * after that the lazy default is never computed.
 */
#include "core/paths.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <unistd.h>

#ifndef CPE_INSTALL_DATADIR_RELATIVE
#define CPE_INSTALL_DATADIR_RELATIVE "../share/korva-cpe-assistant"
#endif
#ifndef CPE_INSTALL_LIBEXECDIR_RELATIVE
#define CPE_INSTALL_LIBEXECDIR_RELATIVE "../libexec/korva-cpe-assistant"
#endif
#ifndef CPE_INSTALL_LIBEXECDIR_FULL
#define CPE_INSTALL_LIBEXECDIR_FULL "/usr/local/libexec/korva-cpe-assistant"
#endif
#ifndef CPE_INSTALL_DATADIR_FULL
#define CPE_INSTALL_DATADIR_FULL "/usr/local/share/korva-cpe-assistant"
#endif

namespace cpe {
namespace {

// Guards g_paths, which stays empty until the first CurrentAppPaths or SetCurrentAppPaths call.
std::mutex g_pathsMutex;
std::optional<AppPaths> g_paths;

// Needs both write and search permission, because files are created inside the folder.
bool IsWritableDir(const std::filesystem::path& dir) {
    return !dir.empty() && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An XDG base folder: the variable when it holds an absolute path (the base directory rules
// ignore relative ones), else the fallback under the home folder.
std::filesystem::path XdgDir(const std::string& variable, const std::string& home, const char* fallback) {
    // For example, XDG_STATE_HOME="state" is relative, so the folder falls back to
    // $HOME/.local/state, or /tmp/.local/state when HOME is unset.
    if (!variable.empty() && variable.front() == '/') {
        return std::filesystem::path(variable) / kAppFolderName;
    }
    const std::filesystem::path base =
        home.empty() ? std::filesystem::path("/tmp") : std::filesystem::path(home);
    return base / fallback / kAppFolderName;
}

// weakly_canonical resolves links for the parts that exist; if it fails, the path is only tidied
// lexically, so the dedupe in ResourceSearchOrder still compares comparable forms.
std::filesystem::path Normal(const std::filesystem::path& p) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

} // namespace

PathEnvironment PathEnvironment::Current() {
    PathEnvironment env;
    env.exeDir = ExecutableDir();
    env.installDataDir = CPE_INSTALL_DATADIR_FULL;
    env.installLibexecDir = CPE_INSTALL_LIBEXECDIR_FULL;
    env.xdgStateHome = Env("XDG_STATE_HOME");
    env.xdgConfigHome = Env("XDG_CONFIG_HOME");
    env.home = Env("HOME");
    return env;
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    // If the link cannot be read, the working folder stands in for the program's folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::filesystem::current_path(ec);
    }
    return exe.parent_path();
}

bool HoldsResources(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "Languages", ec) ||
           std::filesystem::is_regular_file(dir / kSettingFileName, ec);
}

std::vector<std::filesystem::path> ResourceSearchOrder(const PathEnvironment& env) {
    // The program's folder is always tried first, and it is kept even when empty; later candidates
    // are skipped when empty or already listed.
    std::vector<std::filesystem::path> order{env.exeDir};
    for (const auto& candidate :
         {Normal(env.exeDir / CPE_INSTALL_DATADIR_RELATIVE), Normal(env.installDataDir)}) {
        if (!candidate.empty() && std::find(order.begin(), order.end(), candidate) == order.end()) {
            order.push_back(candidate);
        }
    }
    return order;
}

std::filesystem::path FindResourceDir(const PathEnvironment& env) {
    for (const auto& dir : ResourceSearchOrder(env)) {
        if (HoldsResources(dir)) {
            return dir;
        }
    }
    return env.exeDir; // nothing found anywhere: the defaults apply, as with missing files
}

AppPaths ResolveAppPaths(const PathEnvironment& env, const std::filesystem::path& home) {
    AppPaths paths;
    paths.appDir = FindResourceDir(env);
    // This decides whether a writable build tree keeps its data beside the programs.
    paths.resourcesBesideProgram = paths.appDir == env.exeDir;

    std::error_code ec;
    // The home override sets both data and config to the same folder and skips the XDG lookups
    // entirely.
    if (!home.empty()) {
        std::filesystem::create_directories(home, ec);
        auto absolute = std::filesystem::absolute(home, ec);
        paths.dataDir = ec ? home : absolute;
        paths.configDir = paths.dataDir;
        return paths;
    }
    paths.configDir = XdgDir(env.xdgConfigHome, env.home, ".config");
    // Data goes beside the programs only when the resources were found there and that folder is
    // writable.
    if (paths.resourcesBesideProgram && IsWritableDir(env.exeDir)) {
        paths.dataDir = env.exeDir;
    } else {
        paths.dataDir = XdgDir(env.xdgStateHome, env.home, ".local/state");
        std::filesystem::create_directories(paths.dataDir, ec);
    }
    return paths;
}

AppPaths ResolveAppPaths(const std::filesystem::path& home) {
    return ResolveAppPaths(PathEnvironment::Current(), home);
}

std::filesystem::path FindHelperProgram(const PathEnvironment& env, const std::string& name) {
    for (const auto& dir :
         {env.exeDir, Normal(env.exeDir / CPE_INSTALL_LIBEXECDIR_RELATIVE), env.installLibexecDir}) {
        const auto candidate = dir / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::filesystem::path UserSettingsFile(const AppPaths& paths) {
    return paths.configDir / kSettingFileName;
}

// The first call resolves the paths with no home override, unless SetCurrentAppPaths has already
// been called.
const AppPaths& CurrentAppPaths() {
    std::lock_guard lock(g_pathsMutex);
    if (!g_paths) {
        g_paths = ResolveAppPaths();
    }
    return *g_paths;
}

void SetCurrentAppPaths(AppPaths paths) {
    std::lock_guard lock(g_pathsMutex);
    g_paths = std::move(paths);
}

} // namespace cpe
