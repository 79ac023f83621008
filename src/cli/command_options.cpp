/*
 * Registers the CLI11 options that several commands share, so each one gets the same range check,
 * help text and parse-time conversion wherever it is added. MAC arguments go through one shared
 * validator that both rejects non-MAC text and rewrites accepted text into the canonical spelling
 * before it reaches the bound string.
 */
#include "cli/command_options.h"

#include "core/mac_text.h"

#include <map>

namespace cpe::cli {
namespace {

// Upper bounds for the range checks: a search or wait of at most one hour, and a tick of at most
// 1000 ms.
constexpr int kLongestSeconds = 3600;
constexpr int kLongestTickMs = 1000;

} // namespace

void AddSecondsOption(CLI::App& command, int& seconds, const std::string& help) {
    // Range(1, …) makes 0, negative values and anything above an hour a usage error.
    command.add_option("--seconds", seconds, help)->check(CLI::Range(1, kLongestSeconds));
}

void AddFormatOption(CLI::App& command, OutputFormat& format) {
    // Matching ignores case, so "JSON" selects Json as well; a word outside the map is rejected by
    // the CheckedTransformer.
    const std::map<std::string, OutputFormat> words{
        {"table", OutputFormat::Table}, {"json", OutputFormat::Json}, {"csv", OutputFormat::Csv}};
    // The help names the words; the transformer's own description would list the enum's numbers.
    command.add_option("--format", format, "how to print the result (default table)")
        ->transform(CLI::CheckedTransformer(words, CLI::ignore_case).description(""))
        ->type_name("table|json|csv");
}

void AddSessionOptions(CLI::App& command, SessionArgs& session, bool changes) {
    AddSecondsOption(command, session.seconds, "how long to search before acting (default 5)");
    command.add_flag("--loopback", session.loopback, "use only lo (127.0.0.1/8)");
    command.add_option("--home", session.home, "folder for the log and the device database");
    AddFormatOption(command, session.format);
    // Only commands that change devices get --dry-run and --wait; read-only commands pass
    // `changes` as false.
    if (changes) {
        command.add_flag("--dry-run", session.dryRun, "print the requests it would send and send nothing");
        command
            .add_option("--wait", session.waitSeconds, "seconds to keep asking for the report that verifies")
            ->check(CLI::Range(1, kLongestSeconds));
    }
}

void AddTickOption(CLI::App& command, int& tickMs, const std::string& help) {
    // An empty group hides the option from --help while still accepting it.
    command.add_option("--tick-ms", tickMs, help)->check(CLI::Range(1, kLongestTickMs))->group("");
}

const CLI::Validator& MacAddress() {
    // A function-local static, built once and shared by every MAC option on every command.
    static const CLI::Validator validator(
        [](std::string& text) {
            const auto canonical = CanonicalMac(text);
            if (!canonical) {
                return "\"" + text + "\" is not a MAC address";
            }
            // The lambda rewrites `text` in place, so the option receives the canonical spelling;
            // an empty return string tells CLI11 the value passed.
            text = *canonical;
            return std::string();
        },
        "");
    return validator;
}

CLI::Option* AddMacArgument(CLI::App& command, std::string& mac, const std::string& help) {
    // A positional's help line already starts with its name: no type name after it.
    return command.add_option("MAC", mac, help)->required()->transform(MacAddress())->type_name("");
}

CLI::Option* AddMacsArgument(CLI::App& command, std::vector<std::string>& macs, const std::string& help) {
    // required() makes a missing MAC a usage error, and as a vector option it takes one or more
    // MACs, each canonicalised separately.
    return command.add_option("MAC", macs, help)
        ->required()
        ->transform(MacAddress())
        ->type_name(""); // CLI11 adds the "..." of a list
}

} // namespace cpe::cli
