/*
 * Parses fleet files: a JSON object whose only key is a "devices" array of objects, each naming
 * one device by "mac" or a group by "match", alongside setting keys. ParseFleetFile caps the size,
 * scans the raw text for line numbers and nesting depth, and only then parses it with an ordered
 * JSON value. Reader walks the parsed tree into FleetEntry values and stops at the first fault,
 * leaving one message in `error`. FleetFile's methods then report the MACs named and merge the
 * values that reach a given device, later entries overriding earlier ones.
 */
#include "core/mac_text.h"
#include "forms/fleet/fleet_engine.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;

// A fleet file is a few kilobytes per device; anything near this is not one.
constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;
// Root, the devices array, a device, its match object; a little room beyond.
constexpr std::size_t kMaxDepth = 8;
constexpr const char* kDevices = "devices";
constexpr const char* kMatchModel = "model";
constexpr const char* kMatchWorkMode = "work_mode";

// Where each device object and each of its keys starts, read from the text itself: the JSON
// parser keeps no positions, and an operator editing a file by hand needs the line.
struct Positions {
    // In the order the objects appear, which is also the order Reader indexes them.
    std::vector<int> objectLines;                 // per device object
    std::vector<std::map<std::string, int>> keys; // per device object: key (match keys as "match.k") -> line
    std::size_t deepest = 0;
};

// Tracks a stack of open brackets. A '{' opened while the stack holds the root '{' and a '['
// starts a device object. A string followed by ':' is a key: at depth 3 it belongs to the device,
// and at depth 4 it is recorded as "match.k". For example, in {"devices":[{"match":{"model":…}}]}
// the key "model" is recorded as "match.model".
Positions ScanPositions(std::string_view text) {
    Positions p;
    std::vector<char> stack;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '{' || c == '[') {
            if (c == '{' && stack.size() == 2 && stack.back() == '[') {
                p.objectLines.push_back(line);
                p.keys.emplace_back();
            }
            stack.push_back(c);
            p.deepest = std::max(p.deepest, stack.size());
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) {
                stack.pop_back();
            }
        } else if (c == '"') {
            // The whole string is consumed here, so brackets and colons inside a value are never
            // counted.
            std::string s;
            const int startLine = line;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // An escaped character is taken as it stands, so \" does not end the string.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                }
                line += text[i] == '\n' ? 1 : 0;
                s += text[i];
            }
            std::size_t j = i + 1;
            while (j < text.size() &&
                   (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
                ++j;
            }
            // Keys seen before the first device object, such as "devices" itself, are not
            // recorded.
            if (j < text.size() && text[j] == ':' && !p.keys.empty()) {
                if (stack.size() == 3) {
                    p.keys.back()[s] = startLine;
                } else if (stack.size() == 4) {
                    p.keys.back()[std::string(identity_key::kMatch) + "." + s] = startLine;
                }
            }
        }
    }
    return p;
}

// Counts the newlines before the clamped offset, so an offset past the end gives the last line.
int LineOfOffset(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

class Reader {
public:
    Reader(const std::string& name, const Positions& positions, std::string& error)
        : name_(name), positions_(positions), error_(error) {}

    std::optional<FleetFile> Read(const Json& root) {
        if (!root.is_object() || !root.contains(kDevices) || !root[kDevices].is_array()) {
            return Fail(name_ + ": expected {\"devices\": [ ... ]}");
        }
        // Any root key other than "devices" fails the whole file.
        for (const auto& [key, value] : root.items()) {
            if (key != kDevices) {
                return Fail(name_ + ": unknown key \"" + key + "\" (only \"devices\")");
            }
        }
        FleetFile file;
        std::size_t index = 0;
        for (const Json& object : root[kDevices]) {
            if (!object.is_object()) {
                return Fail(name_ + ": device " + std::to_string(index + 1) + " is not an object");
            }
            FleetEntry entry;
            if (!ReadEntry(object, index, entry)) {
                return std::nullopt;
            }
            file.entries.push_back(std::move(entry));
            ++index;
        }
        return file;
    }

private:
    const std::string& name_;
    const Positions& positions_;
    std::string& error_;

    std::nullopt_t Fail(std::string text) {
        error_ = std::move(text);
        return std::nullopt;
    }

    int ObjectLine(std::size_t index) const {
        return index < positions_.objectLines.size() ? positions_.objectLines[index] : 0;
    }

    // A key the scan did not record points at its object's line instead.
    int KeyLine(std::size_t index, const std::string& key) const {
        if (index < positions_.keys.size()) {
            const auto it = positions_.keys[index].find(key);
            if (it != positions_.keys[index].end()) {
                return it->second;
            }
        }
        return ObjectLine(index);
    }

    bool KeyFail(std::size_t index, const std::string& key, const std::string& why) {
        error_ = name_ + ":" + std::to_string(KeyLine(index, key)) + ": key \"" + key + "\": " + why;
        return false;
    }

    bool ReadEntry(const Json& object, std::size_t index, FleetEntry& entry) {
        entry.line = ObjectLine(index);
        const bool hasMac = object.contains(identity_key::kMac);
        const bool hasMatch = object.contains(identity_key::kMatch);
        // Rejects an object that has both "mac" and "match", and one that has neither.
        if (hasMac == hasMatch) {
            error_ = name_ + ":" + std::to_string(entry.line) +
                     ": a device object names its device by \"mac\" or by \"match\", one of the two";
            return false;
        }
        // The checks run in file order, and the first bad key ends the read: match, then mac, then
        // read-only identity keys, then unknown keys, then the value's type, then its form.
        for (const auto& [key, value] : object.items()) {
            if (key == identity_key::kMatch) {
                if (!ReadMatch(value, index, entry)) {
                    return false;
                }
                continue;
            }
            if (key == identity_key::kMac) {
                // A value that is not a string, or that CanonicalMac cannot read, fails. The
                // canonical spelling is stored so that it compares equal with the device's MAC.
                const auto mac = value.is_string() ? CanonicalMac(value.get<std::string>()) : std::nullopt;
                if (!mac) {
                    return KeyFail(index, key, "not a MAC (aa:bb:cc:dd:ee:ff)");
                }
                entry.mac = *mac;
                continue;
            }
            if (IsIdentityKey(key)) {
                continue; // read-only: what the export saw
            }
            if (FindFleetKey(key) == nullptr) {
                error_ = name_ + ":" + std::to_string(KeyLine(index, key)) + ": unknown key \"" + key + "\"";
                return false;
            }
            std::string text;
            if (!ValueText(value, text)) {
                return KeyFail(index, key, "must be a string, a whole number or true/false");
            }
            if (const std::string why = ValueFormError(key, text); !why.empty()) {
                return KeyFail(index, key, why);
            }
            entry.values[key] = text;
        }
        return true;
    }

    bool ReadMatch(const Json& value, std::size_t index, FleetEntry& entry) {
        // An empty object is refused, so a match always names at least one field.
        if (!value.is_object() || value.empty()) {
            return KeyFail(index, identity_key::kMatch,
                           "must be an object with \"model\" and/or \"work_mode\"");
        }
        FleetMatch match;
        for (const auto& [key, field] : value.items()) {
            const std::string where = std::string(identity_key::kMatch) + "." + key;
            std::string text;
            if (key != kMatchModel && key != kMatchWorkMode) {
                return KeyFail(index, where, "unknown (only \"model\" and \"work_mode\")");
            }
            // Empty texts are refused, because an empty field would match every device; a field
            // left out matches all on purpose.
            if (!ValueText(field, text) || text.empty()) {
                return KeyFail(index, where, "must be a model or work mode as export writes it");
            }
            (key == kMatchModel ? match.model : match.workMode) = text;
        }
        entry.match = match;
        return true;
    }
};

} // namespace

std::vector<std::string> FleetFile::NamedMacs() const {
    std::vector<std::string> macs;
    for (const FleetEntry& e : entries) {
        // Each MAC is kept once, at its first position.
        if (!e.mac.empty() && std::find(macs.begin(), macs.end(), e.mac) == macs.end()) {
            macs.push_back(e.mac);
        }
    }
    return macs;
}

bool FleetFile::HasMatchEntries() const {
    return std::any_of(entries.begin(), entries.end(),
                       [](const FleetEntry& e) { return e.match.has_value(); });
}

// Merges the values of every entry that names or matches the device, in file order. If a match
// entry sets a=1 and b=2 and a later mac entry sets b=3, the result is a=1 and b=3. An entry that
// reaches the device but has no values gives an empty map, which differs from nullopt.
std::optional<ConfigureValues> FleetFile::ValuesFor(const DeviceSettings& device) const {
    std::optional<ConfigureValues> values;
    for (const FleetEntry& e : entries) {
        if (e.mac == device.mac || (e.match && e.match->Matches(device))) {
            if (!values) {
                values.emplace();
            }
            for (const auto& [key, value] : e.values) {
                (*values)[key] = value;
            }
        }
    }
    return values;
}

std::optional<FleetFile> ParseFleetFile(std::string_view text, const std::string& name, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = name + ": too large for a fleet file";
        return std::nullopt;
    }
    // The depth is checked before parsing, so the JSON parser never descends past eight levels.
    const Positions positions = ScanPositions(text);
    if (positions.deepest > kMaxDepth) {
        error = name + ": nested deeper than a fleet file is";
        return std::nullopt;
    }
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser's byte index counts from 1, so one is subtracted to get the offset of the
        // failing character.
        error = name + ":" + std::to_string(LineOfOffset(text, e.byte > 0 ? e.byte - 1 : 0)) +
                ": not JSON (" + e.what() + ")";
        return std::nullopt;
    }
    return Reader(name, positions, error).Read(root);
}

std::optional<FleetFile> ReadFleetFile(const std::string& path, std::string& error) {
    // Binary mode keeps any \r bytes, which the scan skips as whitespace.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    // The last, partial chunk fails the read but still has a gcount, so it is appended; the next
    // read returns nothing and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Reading stops as soon as the limit is passed, so an oversized file is never loaded
        // whole.
        if (text.size() > kMaxFileBytes) {
            error = path + ": too large for a fleet file";
            return std::nullopt;
        }
    }
    return ParseFleetFile(text, path, error);
}

} // namespace cpe
