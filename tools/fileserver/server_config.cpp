/*
 * Turns the command line and the [SERVER] section of a profile file into ServerSettings. A
 * command-line value replaces the file's value. ResolveSettings reads the named file, or the
 * default path when --config is absent. It fills the directory, the address and the port in that
 * order, checking each one, and stops at the first invalid value with a message in `why`. The
 * retry count comes only from the command line.
 */
#include "server_config.h"

#include "core/ProfileFile.h"
#include "core/paths.h"

#include <arpa/inet.h>

namespace cpe::fileserver {

namespace {

// Folder paths are longer than the console's 128-character setting buffer allows.
constexpr std::size_t kPathBuffer = 4096;
constexpr long kMaxPort = 65535;

// Accepts digits only and at most five of them, so stol can neither throw nor overflow. "+69" and
// " 69" are refused; "70000" passes the length check but fails the range check, and "0" fails the
// range check too.
bool ParsePort(const std::string& text, long& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::stol(text);
    return port >= 1 && port <= kMaxPort;
}

// inet_pton returns 1 only for a dotted IPv4 address, so a host name such as "localhost" is
// refused.
bool ValidAddress(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

} // namespace

std::filesystem::path DefaultConfigPath() {
    // Beside the program in a build tree; installed, the program is in libexec and service/ in share.
    return FindResourceDir(PathEnvironment::Current()) / kServiceFolder / kConfigFileName;
}

bool ResolveSettings(const CommandLine& cli, const std::filesystem::path& defaultConfig, ServerSettings& out,
                     std::string& why) {
    const std::filesystem::path file = cli.config.value_or(defaultConfig);
    const ProfileFile profile = ProfileFile::Read(file);
    // Only a file named with --config must exist; a missing default file leaves every value at its
    // default.
    if (cli.config && !profile.exists()) {
        why = "cannot read the configuration file " + file.string();
        return false;
    }
    // A value given on the command line replaces the file's, so only the values in use are checked.
    out.directory = cli.directory.value_or(profile.GetString(kSection, "Directory", "", kPathBuffer));
    if (out.directory.empty()) {
        why = "no folder to serve: set Directory in section [SERVER] of " + file.string() +
              " or pass --directory";
        return false;
    }
    out.address = cli.address.value_or(profile.GetString(kSection, "Address", kDefaultAddress));
    // An empty Address, whether set in the file or given as --address "", means the default
    // address.
    if (out.address.empty()) {
        out.address = kDefaultAddress;
    }
    if (!ValidAddress(out.address)) {
        why = (cli.address ? "--address " : file.string() + ": Address=") + out.address +
              " is not an IPv4 address";
        return false;
    }
    long port = kDefaultPort;
    if (cli.port) {
        port = *cli.port;
        if (port < 1 || port > kMaxPort) {
            why = "--port must be from 1 to 65535";
            return false;
        }
    } else {
        const std::string text = profile.GetString(kSection, "Port", std::to_string(kDefaultPort));
        // An empty Port= line keeps kDefaultPort.
        if (!text.empty() && !ParsePort(text, port)) {
            why = file.string() + ": Port=" + text + " is not a port number from 1 to 65535";
            return false;
        }
    }
    // The port is within 1..65535 here, so the cast keeps its value.
    out.port = static_cast<std::uint16_t>(port);
    if (cli.retries) {
        out.limits.maxRetries = *cli.retries;
    }
    return true;
}

} // namespace cpe::fileserver
