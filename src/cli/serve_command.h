#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace cpe::cli {

// cpe-cli serve: the engine without a window, watching its segment and exporting it over HTTP.
struct ServeCommand {
    CLI::App* parser = nullptr;
    std::function<int()> run; // after parsing, when parser->parsed()
};
ServeCommand AddServeCommand(CLI::App& app);

} // namespace cpe::cli
