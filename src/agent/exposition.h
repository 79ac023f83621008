#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The Prometheus text exposition format, version 0.0.4: families of samples, each family with
// its HELP and TYPE lines, label values escaped. Written by hand: the format is a few fixed
// lines, and the label values need our own care (device texts are whatever a device sends).
namespace cpe::agent {

inline constexpr const char* kExpositionContentType = "text/plain; version=0.0.4; charset=utf-8";

enum class MetricType { Gauge, Counter };

struct Label {
    std::string_view name; // ours: [a-z_]+
    std::string_view value;
};

// A label value as the format wants it: backslash, double quote and line feed escaped, and
// invalid UTF-8 replaced by U+FFFD (a scraper rejects the whole page otherwise).
void AppendLabelValue(std::string& out, std::string_view value);
// HELP text: backslash and line feed escaped.
void AppendHelp(std::string& out, std::string_view help);

class ExpositionWriter {
public:
    // Every family name gets `prefix` in front.
    ExpositionWriter(std::string& out, std::string_view prefix) : out_(out), prefix_(prefix) {}

    void Family(std::string_view name, MetricType type, std::string_view help);
    // A sample of the family last opened (`name` may add a suffix of its own).
    void Sample(std::string_view name, std::initializer_list<Label> labels, std::uint64_t value);
    void Sample(std::string_view name, std::initializer_list<Label> labels, double value);

private:
    std::string& out_;
    std::string_view prefix_;
    void Head(std::string_view name, std::initializer_list<Label> labels);
};

} // namespace cpe::agent
