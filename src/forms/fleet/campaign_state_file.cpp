/*
 * Saves a firmware campaign's progress as JSON and reads it back, so a later run can resume.
 * Writing builds the text by hand, one device per line, into a ".new" file that is then renamed
 * over the real one. Reading parses with nlohmann::json, checks the top keys and then each device
 * against kDeviceFields, and locates errors by scanning the raw text, because the parsed value
 * keeps no positions. ResumeCampaign then merges a read record into the devices this run selected.
 */
#include "forms/fleet/campaign_state_file.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace cpe {
namespace {

// One field of a device in the file: its key, how it is written and read.
struct Field {
    const char* key;
    bool required;
};
// Field order is the check order, so it decides which bad key is reported first; "sent" and "size"
// must be unsigned numbers, every other field text.
constexpr Field kDeviceFields[] = {
    {"mac", true},      {"state", true},   {"ip", false},   {"version_before", false},
    {"version", false}, {"reason", false}, {"sent", false}, {"size", false}};

// The tick counters and the earlier flag are not part of the record.
nlohmann::json DeviceJson(const CampaignDevice& d) {
    return {{"mac", d.mac},         {"state", CampaignStateName(d.state)},
            {"ip", d.ip},           {"version_before", d.versionBefore},
            {"version", d.version}, {"reason", d.reason},
            {"sent", d.sent},       {"size", d.size}};
}

int LineAt(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Where the n-th object of the "devices" list starts and ends in the text: the list is walked
// with strings skipped, so any layout a person gives the file is followed.
std::pair<std::size_t, std::size_t> DeviceSpan(const std::string& text, std::size_t device) {
    // Finds the first "devices" key and the '[' after it; without either, the span is {0, 0}.
    const std::size_t key = text.find("\"devices\"");
    std::size_t at = key == std::string::npos ? std::string::npos : text.find('[', key);
    if (at == std::string::npos) {
        return {0, 0};
    }
    int depth = 0;
    bool inString = false;
    std::size_t seen = 0, begin = 0;
    // depth counts brackets inside the list, so nested arrays or objects do not end a device; in
    // [{"a":1},{"b":[2]}], device 1 spans from the second '{' to its '}'.
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            // A backslash steps over the next character, so an escaped quote does not end the
            // string.
            at += c == '\\' ? 1 : 0;
            inString = c != '"';
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (depth++ == 0) {
                begin = at;
            }
        } else if (c == '}' || c == ']') {
            // A closing bracket at depth 0 is the list's own ']'.
            if (depth-- == 0) {
                break; // the end of the list
            }
            // seen counts elements as they close, so the n-th closing at the top level ends device
            // n; a list too short returns the key's position.
            if (depth == 0 && seen++ == device) {
                return {begin, at};
            }
        }
    }
    return {key, key};
}

// The line of `key` in the n-th device, or of the device itself when the key is not there.
int DeviceKeyLine(const std::string& text, std::size_t device, const std::string& key) {
    const auto [begin, end] = DeviceSpan(text, device);
    // A key found only past the device's end belongs to a later device, so the device's own start
    // line is used instead.
    const std::size_t keyAt = text.find("\"" + key + "\"", begin);
    return LineAt(text, keyAt != std::string::npos && keyAt < end ? keyAt : begin);
}

int TopKeyLine(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\"" + key + "\"");
    return LineAt(text, at == std::string::npos ? 0 : at);
}

// Where the token the library quotes in `message` ('...') first stands in the text; 0 when the
// message quotes none.
std::size_t QuotedTokenAt(const std::string& text, const std::string& message) {
    // Takes the text between the first and last quote of the message; a quote pair with nothing
    // between, or no quote at all, gives offset 0.
    const std::size_t open = message.find('\'');
    const std::size_t close = message.rfind('\'');
    if (open == std::string::npos || close <= open + 1) {
        return 0;
    }
    const std::size_t at = text.find(message.substr(open + 1, close - open - 1));
    return at == std::string::npos ? 0 : at;
}

// A type code travels in 16 bits of the header; a larger number would be cut to another model.
bool IsTypeCode(const nlohmann::json& j) {
    // Negative numbers and fractions fail because they are not unsigned; 65536 fails the range.
    return j.is_number_unsigned() && j.get<std::uint64_t>() <= std::numeric_limits<std::uint16_t>::max();
}

std::string Where(const std::string& name, int line, const std::string& key) {
    return name + ": line " + std::to_string(line) + ", key \"" + key + "\": ";
}

// badKey is set before each field is examined, so on failure it names the field at fault; keys
// outside kDeviceFields are ignored.
bool ReadDevice(const nlohmann::json& j, CampaignDevice& d, std::string& badKey, std::string& what) {
    if (!j.is_object()) {
        badKey = "devices";
        what = "each device must be an object";
        return false;
    }
    for (const Field& f : kDeviceFields) {
        badKey = f.key;
        const auto it = j.find(f.key);
        if (it == j.end()) {
            if (f.required) {
                what = "missing";
                return false;
            }
            continue;
        }
        const bool number = badKey == "sent" || badKey == "size";
        if (number ? !it->is_number_unsigned() : !it->is_string()) {
            what = number ? "must be a whole number of bytes" : "must be text";
            return false;
        }
    }
    d.mac = j["mac"].get<std::string>();
    // The word must be one CampaignStateFromName knows, exactly as written.
    const auto state = CampaignStateFromName(j["state"].get<std::string>());
    if (!state) {
        badKey = "state";
        // Quoted as JSON writes it, so a line break in the value cannot split the message.
        what = j["state"].dump() + " is not a device state";
        return false;
    }
    d.state = *state;
    // Optional fields absent from the file fall back to empty text or zero.
    d.ip = j.value("ip", "");
    d.versionBefore = j.value("version_before", "");
    d.version = j.value("version", "");
    d.reason = j.value("reason", "");
    d.sent = j.value("sent", std::uint64_t{0});
    d.size = j.value("size", std::uint64_t{0});
    return true;
}

} // namespace

std::string CampaignStateText(const CampaignRecord& record) {
    // The firmware name goes through dump so quotes and control characters are escaped.
    std::string text = "{\"file\": " + nlohmann::json(record.file).dump() +
                       ", \"model\": " + std::to_string(record.model) + ", \"devices\": [\n";
    for (std::size_t i = 0; i < record.devices.size(); ++i) {
        // The replace handler substitutes invalid UTF-8 in device text instead of throwing.
        text += DeviceJson(record.devices[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Commas go between devices only, so the last line has none.
        text += i + 1 < record.devices.size() ? ",\n" : "\n";
    }
    return text + "]}\n";
}

bool WriteCampaignState(const std::filesystem::path& path, const CampaignRecord& record, std::string& why) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << CampaignStateText(record);
        out.flush();
        if (!out) {
            why = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    // On success the new file takes the real file's place, replacing it if present.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        why = "cannot replace " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<CampaignRecord> ReadCampaignState(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    // A failed existence check counts as no file and gives an empty record with model 0.
    if (!std::filesystem::exists(path, ec)) {
        return CampaignRecord{};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = path.string() + ": cannot be read";
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseCampaignState(text, path.string(), why);
}

std::optional<CampaignRecord> ParseCampaignState(const std::string& text, const std::string& name,
                                                 std::string& why) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is turned into an offset by subtracting one, with 0 kept at 0.
        why = name + ": line " + std::to_string(LineAt(text, e.byte == 0 ? 0 : e.byte - 1)) + ": not JSON (" +
              e.what() + ")";
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for any number type: the library names the token, not its place.
        why = name + ": line " + std::to_string(LineAt(text, QuotedTokenAt(text, e.what()))) +
              ": not JSON (" + e.what() + ")";
        return std::nullopt;
    }
    if (!j.is_object()) {
        why = name + ": line 1: the state file must be a JSON object";
        return std::nullopt;
    }
    CampaignRecord record;
    // Top keys are checked in the order file, model, devices, and the first failure is the one
    // reported.
    for (const char* key : {"file", "model", "devices"}) {
        const auto it = j.find(key);
        const bool ok = it != j.end() && (std::string(key) == "file"    ? it->is_string()
                                          : std::string(key) == "model" ? IsTypeCode(*it)
                                                                        : it->is_array());
        if (!ok) {
            const char* what = it == j.end()                 ? "missing"
                               : std::string(key) == "file"  ? "must be the firmware file's name"
                               : std::string(key) == "model" ? "must be a type code"
                                                             : "must be a list of devices";
            why = Where(name, TopKeyLine(text, key), key) + what;
            return std::nullopt;
        }
    }
    record.file = j["file"].get<std::string>();
    // IsTypeCode has already limited the model to 16 bits, so it fits an int.
    record.model = j["model"].get<int>();
    const nlohmann::json& devices = j["devices"];
    for (std::size_t i = 0; i < devices.size(); ++i) {
        CampaignDevice d;
        std::string key, what;
        if (!ReadDevice(devices[i], d, key, what)) {
            why = Where(name, DeviceKeyLine(text, i, key), key) + what;
            return std::nullopt;
        }
        // Every device read from a file is marked as coming from an earlier run; the first bad
        // device stops the read.
        d.earlier = true;
        record.devices.push_back(std::move(d));
    }
    return record;
}

// Only devices still Pending in this run are touched, matched by exact MAC; this run's own Skipped
// devices keep their reason. An earlier Upgraded, or Failed without retryFailed, is carried over
// with its version and reason; any other earlier state leaves the device Pending, so it is tried
// again. The address and old version stay this run's.
void ResumeCampaign(std::vector<CampaignDevice>& devices, const CampaignRecord& earlier, bool retryFailed) {
    for (CampaignDevice& d : devices) {
        if (d.state != CampaignState::Pending) {
            continue;
        }
        const auto it = std::find_if(earlier.devices.begin(), earlier.devices.end(),
                                     [&](const CampaignDevice& e) { return e.mac == d.mac; });
        if (it == earlier.devices.end()) {
            continue;
        }
        if (it->state == CampaignState::Upgraded || (it->state == CampaignState::Failed && !retryFailed)) {
            d.state = it->state;
            d.version = it->version;
            d.reason = it->state == CampaignState::Upgraded
                           ? "upgraded in an earlier run"
                           : it->reason + " (earlier run; --retry-failed tries again)";
            d.earlier = true;
        }
    }
}

} // namespace cpe
