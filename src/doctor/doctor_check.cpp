/*
 * Turns doctor results into text and picks out the problems among them. RenderText translates a
 * template if a translator is given, then fills %1..%9 from the arguments. RenderLine builds the
 * printed line from the level, the check name, the text and the fix. FirstProblem and AnyFailed
 * only scan the levels.
 */
#include "doctor/doctor_check.h"

#include <algorithm>
#include <cstdio>

namespace cpe::doctor {

std::string RenderText(const DoctorText& text, const Translate& translate) {
    const std::string format = translate ? translate(text.format) : text.format;
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        // The index is used only after next is known to be '1'..'9' and within range, so "%3" with
        // two arguments is copied unchanged.
        const std::size_t index = static_cast<std::size_t>(next - '1');
        // For example, "adapter %1 (%2)" with {"eth0", "x"} gives "adapter eth0 (x)". "%10" reads
        // as %1 followed by a literal "0".
        if (format[i] == '%' && next >= '1' && next <= '9' && index < text.args.size()) {
            out += text.args[index];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

const char* LevelName(CheckLevel level) {
    switch (level) {
    case CheckLevel::Pass:
        return "PASS";
    case CheckLevel::Warn:
        return "WARN";
    case CheckLevel::Fail:
        return "FAIL";
    }
    return "?";
}

std::string RenderLine(const CheckResult& result) {
    char head[32];
    // The check name is left-aligned in 11 columns, so the texts of different checks start in the
    // same column.
    std::snprintf(head, sizeof head, "%s %-11s ", LevelName(result.level), result.check.c_str());
    std::string line = head + RenderText(result.what);
    if (!result.fix.empty()) {
        line += " -- fix: " + RenderText(result.fix);
    }
    return line;
}

const CheckResult* FirstProblem(const std::vector<CheckResult>& results) {
    // The whole list is searched for a FAIL before any WARN is considered, so a later FAIL wins
    // over an earlier WARN.
    for (CheckLevel level : {CheckLevel::Fail, CheckLevel::Warn}) {
        auto it =
            std::find_if(results.begin(), results.end(), [level](const auto& r) { return r.level == level; });
        if (it != results.end()) {
            return &*it;
        }
    }
    return nullptr;
}

bool AnyFailed(const std::vector<CheckResult>& results) {
    return std::any_of(results.begin(), results.end(),
                       [](const auto& r) { return r.level == CheckLevel::Fail; });
}

} // namespace cpe::doctor
