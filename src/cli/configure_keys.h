#pragma once

#include <map>
#include <string>
#include <vector>

namespace cpe::cli {

// The values of `cpe-cli configure`, by key (the option's name without "--"); the same keys in
// a --from file.
using ConfigureValues = std::map<std::string, std::string>;

struct ConfigureKey {
    const char* name;
    const char* help;
};

// Every key configure takes, in the order --help lists them.
const std::vector<ConfigureKey>& ConfigureKeys();

// Reads a --from file: one JSON object of keys to strings, numbers or booleans ("on"/"off").
// False with `error` set when the file cannot be read or holds an unknown key.
bool ReadConfigureFile(const std::string& path, ConfigureValues& values, std::string& error);

} // namespace cpe::cli
