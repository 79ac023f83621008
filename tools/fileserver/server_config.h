#pragma once

#include "Transfer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace cpe::fileserver {

inline constexpr std::uint16_t kDefaultPort = 69;
inline constexpr const char* kDefaultAddress = "0.0.0.0";
inline constexpr const char* kConfigFileName = "FileServer.ini";
inline constexpr const char* kServiceFolder = "service";
inline constexpr const char* kSection = "SERVER";

struct ServerSettings {
    std::filesystem::path directory;
    std::string address = kDefaultAddress;
    std::uint16_t port = kDefaultPort;
    TransferLimits limits;
    std::size_t maxTransfers = 64; // each holds one socket, one file and one block buffer
};

// The command line; an option given here overrides the file.
struct CommandLine {
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> directory;
    std::optional<std::string> address;
    std::optional<long> port;
    std::optional<int> retries;
};

// Reads [SERVER] Directory, Port and Address from the configuration file (`defaultConfig` when
// none is named; a named file must exist) and applies the command line over them. False, with
// the reason in `why`, when no folder is set or a value is not valid.
bool ResolveSettings(const CommandLine& cli, const std::filesystem::path& defaultConfig, ServerSettings& out,
                     std::string& why);

// service/FileServer.ini beside the running program.
std::filesystem::path DefaultConfigPath();

} // namespace cpe::fileserver
