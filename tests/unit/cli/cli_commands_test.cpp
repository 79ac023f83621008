// cpe-cli's command line: every command registers under its name, the shared options parse and
// read in --help as an operator types them, and a MAC is checked while the line is parsed.
#include "cli/adapters_command.h"
#include "cli/apply_command.h"
#include "cli/bridge_command.h"
#include "cli/command_options.h"
#include "cli/configure_command.h"
#include "cli/discover_command.h"
#include "cli/doctor_command.h"
#include "cli/export_command.h"
#include "cli/maintenance_command.h"
#include "cli/plan_command.h"
#include "cli/rename_command.h"
#include "cli/serve_command.h"
#include "cli/set_ip_command.h"
#include "cli/survey_command.h"
#include "cli/switch_command.h"
#include "cli/upgrade_command.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace cpe::cli {
namespace {

// Builds one instance of every command so that parsing sees the full subcommand set, as the
// program's own command line would.
std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> all;
    for (auto make :
         {MakeListCommand, MakeScanMacCommand, MakeConfigureCommand, MakeRenameCommand, MakeSetIpCommand,
          MakeSwitchCommand, MakeSurveyCommand, MakeBridgeCommand, MakeRebootCommand, MakeRestoreCommand,
          MakeUpgradeCommand, MakeAdaptersCommand, MakeDoctorCommand, MakeServeCommand, MakeExportCommand,
          MakePlanCommand, MakeApplyCommand}) {
        all.push_back(make());
    }
    return all;
}

// Parses `line` (without the program name) with every command registered; the chosen command's
// name, or the parse error's text.
std::string Parse(std::vector<std::string> line) {
    // Exactly one subcommand is required, so an empty or unknown first word is a parse error.
    CLI::App app;
    app.require_subcommand(1);
    const auto commands = AllCommands();
    for (const auto& c : commands) {
        c->Register(app);
    }
    // Reversing here lets each case list its words in the order an operator types them.
    std::reverse(line.begin(), line.end()); // CLI11 takes the arguments last first
    try {
        app.parse(line);
    } catch (const CLI::ParseError& e) {
        return std::string("error: ") + e.what();
    }
    // The names of all chosen commands are concatenated, so two commands claiming one line would
    // show up as a joined name and fail the comparison.
    std::string chosen;
    for (const auto& c : commands) {
        if (c->Chosen()) {
            chosen += c->name();
        }
    }
    return chosen;
}

// The discover case resolves to list, so "discover" is another name for that command. Format words
// are accepted in capitals ("JSON", "CSV").
TEST(CliCommandsTest, EachCommandLineChoosesExactlyItsCommand) {
    const struct {
        std::vector<std::string> line;
        const char* chosen;
    } cases[] = {
        {{"list", "--seconds", "2", "--format", "JSON"}, "list"},
        {{"discover", "--mac", "aabb.ccdd.eeff"}, "list"},
        {{"scan-mac", "AA-BB-CC-DD-EE-FF"}, "scan-mac"},
        {{"configure", "02:00:00:00:00:01", "--ssid", "Harbour", "--dry-run"}, "configure"},
        {{"rename", "020000000001", "Pier 7"}, "rename"},
        {{"set-ip", "--from", "10.0.0.2", "02:00:00:00:00:01", "02:00:00:00:00:02"}, "set-ip"},
        {{"switch", "--airslot", "ON", "02:00:00:00:00:01"}, "switch"},
        {{"survey", "02:00:00:00:00:01", "--tick-ms", "5"}, "survey"},
        {{"bridge", "02:00:00:00:00:01", "--ap", "02:00:00:00:00:02", "--channel", "auto"}, "bridge"},
        {{"reboot", "02:00:00:00:00:01"}, "reboot"},
        {{"restore", "02:00:00:00:00:01"}, "restore"},
        {{"adapters", "--loopback", "--format", "csv"}, "adapters"},
        {{"doctor", "--loopback"}, "doctor"},
        {{"serve", "--listen", "127.0.0.1:0"}, "serve"},
        {{"export", "02:00:00:00:00:01", "--model", "14", "--format", "CSV", "--with-secrets"}, "export"},
        {{"plan", "fleet.json", "--format", "json"}, "plan"},
        {{"apply", "fleet.json", "--yes", "--parallel", "8"}, "apply"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.line), c.chosen) << c.line.front();
    }
}

// Every failure must start with "error: " and contain the offending value or option name; an empty
// line and an unknown word both report the missing subcommand.
TEST(CliCommandsTest, BadValuesAreUsageErrorsNamingTheValue) {
    const struct {
        std::vector<std::string> line;
        const char* says;
    } cases[] = {
        {{"list", "--format", "xml"}, "xml"},
        {{"list", "--mac", "00:11:22"}, "\"00:11:22\" is not a MAC address"},
        {{"scan-mac", "nonsense"}, "\"nonsense\" is not a MAC address"},
        {{"reboot", "02:00:00:00:00:01", "02:00:00:00:00"}, "\"02:00:00:00:00\" is not a MAC address"},
        {{"bridge", "02:00:00:00:00:01", "--ap", "zz"}, "\"zz\" is not a MAC address"},
        {{"bridge", "02:00:00:00:00:01", "--ap", "02:00:00:00:00:02", "--channel", "1234"}, "channel"},
        {{"switch", "--airslot", "maybe", "02:00:00:00:00:01"}, "maybe"},
        {{"rename", "02:00:00:00:00:01"}, "NAME"},
        {{"list", "--seconds", "0"}, "--seconds"},
        {{"nonsense"}, "subcommand is required"},
        {{}, "subcommand is required"},
    };
    for (const auto& c : cases) {
        const std::string result = Parse(c.line);
        // rfind from position 0 is a prefix test: it returns 0 only when the text starts with
        // "error: ".
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
        EXPECT_NE(result.find(c.says), std::string::npos) << result;
    }
}

TEST(CliCommandsTest, UpgradeTakesTheCampaignOptionsAndMacsOnlyWithoutThem) {
    // A real file is written so that --file names a path that exists while the line is parsed.
    const std::string file = (std::filesystem::temp_directory_path() / "cli_commands_test_fw.bin").string();
    std::ofstream(file) << "firmware";
    const struct {
        std::vector<std::string> line;
        const char* result; // the chosen command, or a text the usage error names
    } cases[] = {
        {{"upgrade", "--file", file, "02:00:00:00:00:01"}, "upgrade"},
        {{"upgrade", "--file", file, "--model", "14", "--all", "--parallel", "20", "--canary", "2", "--yes"},
         "upgrade"},
        {{"upgrade", "--file", file, "--model", "14", "--state", "s.json", "--retry-failed", "--lock-step",
          "--max-failures", "5", "--skip-version", "2G-V3.1.0", "02:00:00:00:00:01"},
         "upgrade"},
        {{"upgrade", "--file", file, "--model", "14", "--all", "--parallel", "0"}, "--parallel"},
        {{"upgrade", "--file", file, "--model", "14", "nonsense"}, "\"nonsense\" is not a MAC address"},
        {{"upgrade", "--model", "14", "--all"}, "--file"},
    };
    for (const auto& c : cases) {
        const std::string result = Parse(c.line);
        EXPECT_NE(result.find(c.result), std::string::npos) << result;
        // A case should fail to parse exactly when its expected text is anything other than
        // "upgrade": parallelism 0, a bad MAC, or a missing --file.
        EXPECT_EQ(result.rfind("error: ", 0) == 0, std::string(c.result) != "upgrade") << result;
    }
    std::filesystem::remove(file);
}

// Parses two shared options on a bare app, outside any command.
TEST(CliCommandsTest, SharedOptionsParseAndReadAsTheOperatorWritesThem) {
    CLI::App app;
    OutputFormat format = OutputFormat::Table;
    std::vector<std::string> macs;
    AddFormatOption(app, format);
    AddMacsArgument(app, macs, "the devices");
    // Listed last first, the typed line is: --format csv 02-4B-56-0D-68-00 aabb.ccdd.eeff.
    app.parse(std::vector<std::string>{"aabb.ccdd.eeff", "02-4B-56-0D-68-00", "csv", "--format"});
    EXPECT_EQ(format, OutputFormat::Csv);
    // Both MAC spellings become lower-case colon form, kept in the order they were typed.
    EXPECT_EQ(macs, (std::vector<std::string>{"02:4b:56:0d:68:00", "aa:bb:cc:dd:ee:ff"}));

    // The help names the words, not the enumeration's numbers.
    const std::string help = app.help();
    EXPECT_NE(help.find("--format table|json|csv"), std::string::npos) << help;
    EXPECT_EQ(help.find("->"), std::string::npos) << help;
}

TEST(CliCommandsTest, EveryCommandsHelpShowsTheFormatAsWords) {
    CLI::App app;
    const auto commands = AllCommands();
    for (const auto& c : commands) {
        c->Register(app);
    }
    // An empty filter returns every registered subcommand.
    for (CLI::App* sub : app.get_subcommands({})) {
        const std::string help = sub->help();
        EXPECT_EQ(help.find("->"), std::string::npos) << sub->get_name() << help;
        if (help.find("--format") != std::string::npos) {
            // An export is a file to read back: JSON or CSV only.
            const char* words = sub->get_name() == "export" ? "--format json|csv" : "--format table|json|csv";
            EXPECT_NE(help.find(words), std::string::npos) << sub->get_name() << help;
        }
    }
}

} // namespace
} // namespace cpe::cli
