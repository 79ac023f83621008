// cpe-fileserver: serves one folder read-only by TFTP to the devices during a firmware upgrade.
#include "EventOutput.h"
#include "TftpServer.h"
#include "server_config.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace cpe::fileserver;

namespace {

// Exit codes the upgrade dialog tells apart.
constexpr int kExitUsage = 2;
// Exit code for a listen failure that is neither a privilege problem nor a bad folder.
constexpr int kExitCannotListen = 3;
// Exit code when binding the port needs a privilege the program lacks; the message says how to
// grant it.
constexpr int kExitNeedsPrivilege = 4;

// Prints the reason on standard error and returns `code`, so a caller can return its result
// directly.
int Fail(int code, const std::string& why) {
    std::fprintf(stderr, "cpe-fileserver: %s\n", why.c_str());
    return code;
}

// Full path of the running program for the setcap hint, read from /proc/self/exe, or the bare
// program name when that link cannot be read.
std::string ProgramPath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("cpe-fileserver") : exe.string();
}

} // namespace

int main(int argc, char** argv) {
    CommandLine cli;
    CLI::App app{"cpe-fileserver: read-only TFTP server of one folder"};
    app.add_option("--config", cli.config,
                   "profile file with section [SERVER] (default service/" + std::string(kConfigFileName) +
                       " beside the program)");
    app.add_option("--directory", cli.directory, "folder to serve (overrides Directory)");
    app.add_option("--port", cli.port, "UDP port (overrides Port; default 69)");
    app.add_option("--address", cli.address,
                   "IPv4 address to listen on (overrides Address; default 0.0.0.0)");
    app.add_option("--retries", cli.retries, "retransmissions before a silent client is given up (default 5)")
        ->check(CLI::Range(0, 100));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help text or the parse error. Asking for help yields 0, which is
        // passed through; any other parse error becomes kExitUsage.
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }

    ServerSettings settings;
    std::string why;
    // Settings come from the configuration file with the command line applied over it; an invalid
    // value ends the program before any socket is opened.
    if (!ResolveSettings(cli, DefaultConfigPath(), settings, why)) {
        return Fail(kExitUsage, why);
    }
    EventOutput out(STDOUT_FILENO, STDERR_FILENO);
    TftpServer server(settings, out);
    bool badFolder = false;
    switch (server.Listen(why, badFolder)) {
    case TftpServer::ListenResult::kListening:
        break;
    case TftpServer::ListenResult::kNeedsPrivilege:
        return Fail(kExitNeedsPrivilege, why + "; grant it with: sudo setcap cap_net_bind_service=+ep " +
                                             ProgramPath() + " (or set Port to 1024 or above)");
    case TftpServer::ListenResult::kFailed:
        // A problem with the served folder counts as a usage error (2); any other listen failure
        // gives 3.
        return Fail(badFolder ? kExitUsage : kExitCannotListen, why);
    }
    // Ready is signalled only once the port is bound.
    out.Ready();
    server.Run();
    return 0;
}
