#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The diagnosis of a search that finds nothing: one result per check, each PASS, WARN or FAIL with
// the command that fixes it. cpe-cli doctor prints them; the status page shows the first problem.
namespace cpe::doctor {

enum class CheckLevel { Pass, Warn, Fail };

// An operator text: an English template (the language key) with %1..%9 filled from args, so a
// translation may put the values in its own order.
struct DoctorText {
    DoctorText() = default;
    DoctorText(std::string text, std::vector<std::string> values = {}) // NOLINT: braces read as text
        : format(std::move(text)), args(std::move(values)) {}

    std::string format;
    std::vector<std::string> args;
    bool empty() const { return format.empty(); }
};

struct CheckResult {
    CheckLevel level = CheckLevel::Pass;
    std::string check; // short name of the check: adapters, ports, privileges, firewall, rp_filter
    DoctorText what;
    DoctorText fix; // empty when there is nothing to do
};

using Translate = std::function<std::string(std::string_view)>;

// The template translated (or as given), then %1..%9 replaced; a %n without its value stays.
std::string RenderText(const DoctorText& text, const Translate& translate = {});
const char* LevelName(CheckLevel level);
// "FAIL ports      UDP port 9785 is held by another program -- fix: ss -ulpn 'sport = :9785'"
std::string RenderLine(const CheckResult& result);

// The first FAIL, else the first WARN; null when every check passed.
const CheckResult* FirstProblem(const std::vector<CheckResult>& results);
bool AnyFailed(const std::vector<CheckResult>& results);

} // namespace cpe::doctor
