#pragma once

#include "cli/CliSession.h"
#include "cli/device_output.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// The options several commands share, each added the same way wherever it appears.
namespace cpe::cli {

// --seconds: how long a search lasts.
void AddSecondsOption(CLI::App& command, int& seconds, const std::string& help);
// --format table|json|csv.
void AddFormatOption(CLI::App& command, OutputFormat& format);
// --seconds, --loopback, --home and --format of every command that searches and talks to
// devices; with `changes` also --dry-run and --wait.
void AddSessionOptions(CLI::App& command, SessionArgs& session, bool changes);
// A page's one-second tick, hidden: tests shorten it.
void AddTickOption(CLI::App& command, int& tickMs, const std::string& help);

// A MAC in any spelling CanonicalMac takes, turned into the store's spelling as it is parsed; a
// text that is no MAC is a usage error.
const CLI::Validator& MacAddress();
CLI::Option* AddMacArgument(CLI::App& command, std::string& mac, const std::string& help);
CLI::Option* AddMacsArgument(CLI::App& command, std::vector<std::string>& macs, const std::string& help);

} // namespace cpe::cli
