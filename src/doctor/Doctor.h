#pragma once

#include "core/paths.h"
#include "doctor/doctor_check.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cpe::doctor {

using CommandReader = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

struct DoctorOptions {
    bool loopback = false;
    std::filesystem::path procRoot = "/proc";
    PathEnvironment paths = PathEnvironment::Current(); // where the helpers are looked for
    CommandReader readCommand;                          // empty: ReadCommandOutput
    bool checkPorts = true; // false inside the console, which holds the ports itself
    std::chrono::milliseconds commandTimeout = std::chrono::seconds(3);
};

// Every check, in the order they are printed: adapters, ports, privileges, firewall, reverse-path
// filtering. Reads the system and binds the console's ports for an instant; changes nothing.
std::vector<CheckResult> RunDoctor(const DoctorOptions& options = {});

// The window's line after a search that found nothing: the first problem's text and, on a second
// line, its fix, in the operator's language; empty when every check passed.
std::string FirstProblemText(const DoctorOptions& options);

} // namespace cpe::doctor
