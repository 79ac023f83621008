#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace cpe::cli {

// One command of cpe-cli. It adds itself and its own options to the command line, and runs when
// the parsed command line chose it. The options write into the command object, which therefore
// stays where it is (no copies) until it has run.
class Command {
public:
    Command(std::string name, std::string help) : name_(std::move(name)), help_(std::move(help)) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const std::string& name() const { return name_; }
    // Adds the command with its options to `app`, which outlives the parse.
    void Register(CLI::App& app);
    // Whether the parsed command line named this command.
    bool Chosen() const { return parser_ != nullptr && parser_->parsed(); }
    // After the parse, with SIGINT and SIGTERM blocked in every thread; returns the exit code.
    virtual int Run() = 0;

protected:
    virtual void AddOptions(CLI::App& command) = 0;

private:
    std::string name_;
    std::string help_;
    CLI::App* parser_ = nullptr;
};

} // namespace cpe::cli
