#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cpe::doctor {

// Runs a program that only reads (nft list ruleset, iptables -S) found through PATH, and returns
// its standard output when it ends with status 0 within the time-out. Nullopt when it is missing,
// fails, prints more than a few megabytes or takes too long (it is then killed by its pid).
// The program's full path: PATH first, then the system folders a normal user's PATH may lack
// (nft and iptables live in /usr/sbin). Empty when it is nowhere.
std::string FindProgram(const std::string& name);

std::optional<std::string> ReadCommandOutput(const std::vector<std::string>& argv,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(3));

} // namespace cpe::doctor
