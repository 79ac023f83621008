/*
 * Writes Prometheus text exposition into a string owned by the caller. ExpositionWriter::Family
 * emits the HELP and TYPE lines, and each Sample emits the prefixed name, the escaped labels and
 * the value, so samples must follow the Family call they belong to. Label values pass a UTF-8
 * check that replaces each bad byte.
 */
#include "agent/exposition.h"

#include <array>
#include <charconv>
#include <cmath>

namespace cpe::agent {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of the well-formed UTF-8 character at the start of `text` (RFC 3629: shortest form, no
// surrogates, at most U+10FFFF); 0 when it is not one. The console's own decoder is lenient on
// exactly these points, and a scraper rejects the whole page for one bad label value.
std::size_t WellFormedLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(0);
    if (c < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    // C0 and C1 could only start overlong two-byte forms, and F5 to FF and stray continuation
    // bytes start nothing, so these lead bytes return 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // The range of the second byte rejects the rest: after E0 it must be A0 to BF (no overlong
        // form), after ED 80 to 9F (no surrogates), after F0 90 to BF, and after F4 80 to 8F
        // (nothing past U+10FFFF).
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

} // namespace

void AppendLabelValue(std::string& out, std::string_view value) {
    while (!value.empty()) {
        // A 0 consumes one byte. So "\xE2\x82" at the end of the text gives two U+FFFD: E2 is
        // truncated, and 82 cannot start a character.
        const std::size_t length = WellFormedLength(value);
        if (length == 0) {
            out += kReplacement; // one per bad byte: nothing is joined silently
            value.remove_prefix(1);
            continue;
        }
        // Only one-byte characters are escaped. Multi-byte ones are copied whole, because none of
        // their bytes can be a backslash, a quote or a line feed.
        switch (value.front()) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out.append(value.data(), length);
        }
        value.remove_prefix(length);
    }
}

// In HELP text double quotes stay as they are; only label values escape them.
void AppendHelp(std::string& out, std::string_view help) {
    for (char c : help) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
}

void ExpositionWriter::Family(std::string_view name, MetricType type, std::string_view help) {
    out_ += "# HELP ";
    out_ += prefix_;
    out_ += name;
    out_ += ' ';
    AppendHelp(out_, help);
    out_ += "\n# TYPE ";
    out_ += prefix_;
    out_ += name;
    out_ += type == MetricType::Counter ? " counter\n" : " gauge\n";
}

void ExpositionWriter::Head(std::string_view name, std::initializer_list<Label> labels) {
    out_ += prefix_;
    out_ += name;
    // Without labels no braces are written; with them the head reads name{a="v",b="w"} followed by
    // a space.
    if (labels.size() > 0) {
        out_ += '{';
        bool first = true;
        for (const Label& label : labels) {
            if (!first) {
                out_ += ',';
            }
            first = false;
            out_ += label.name;
            out_ += "=\"";
            AppendLabelValue(out_, label.value);
            out_ += '"';
        }
        out_ += '}';
    }
    out_ += ' ';
}

void ExpositionWriter::Sample(std::string_view name, std::initializer_list<Label> labels,
                              std::uint64_t value) {
    Head(name, labels);
    // 24 chars hold the 20 digits of the largest uint64.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out_.append(digits.data(), end);
    out_ += '\n';
}

void ExpositionWriter::Sample(std::string_view name, std::initializer_list<Label> labels, double value) {
    Head(name, labels);
    // NaN and the infinities use the format's own spellings. Other values get to_chars' shortest
    // form that reads back to the same double.
    if (std::isnan(value)) {
        out_ += "NaN";
    } else if (std::isinf(value)) {
        out_ += value > 0 ? "+Inf" : "-Inf";
    } else {
        std::array<char, 32> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        out_.append(digits.data(), end);
    }
    out_ += '\n';
}

} // namespace cpe::agent
