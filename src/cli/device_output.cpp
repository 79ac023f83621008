/*
 * Renders device lists, command results and dry-run requests as JSON, CSV or a padded text table.
 * Each record first becomes an ordered_json row whose key order is the CSV column order; WriteRows
 * then writes the rows in the chosen format, and the table picks its columns from the rows by key.
 * Device, result and dry-run output each supply their own column set, plus the keys for a CSV
 * header when there are no rows.
 */
#include "cli/device_output.h"

#include "cli/display_width.h"
#include "cli/request_fields.h"
#include "core/CodePage.h"
#include "core/csv_writer.h"
#include "store/device_text.h"

#include <algorithm>

namespace cpe::cli {
namespace {

// The list column of the version: the part before the first line feed.
std::string ListVersion(const ap_info_stu& r) {
    // Example: "1.2.3\nbuild 7" gives "1.2.3"; a version with no line feed is kept whole, because
    // npos takes the whole string.
    std::string v = DeviceText(r, DeviceField::Version);
    return v.substr(0, v.find('\n'));
}

// Strings come out without quotes and everything else as JSON text: 6 gives "6" and true gives
// "true".
std::string Plain(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

constexpr std::size_t kColumnGap = 2;

// Columns a person reads in the table, with the key each one shows.
constexpr TableColumn kTableColumns[] = {
    {"MAC", "mac"},
    {"IP", "ip"},
    {"Name", "ap_name"},
    {"Model", "ap_type_str"},
    {"Work mode", "work_mode_str"},
    {"SSID", "ssid"},
    {"Channel", "channel_str"},
    {"Version", "version"},
    {"Transparent", "bridge_transparent_str"},
    {"AIRSLOT", "tdmaEn_str"},
    {"Up-time", "up_time_str"},
    {"Status", "ap_status_str"},
};

} // namespace

nlohmann::ordered_json DeviceJson(const ListedDevice& device) {
    const ap_info_stu& r = device.record;
    nlohmann::ordered_json j;
    j["mac"] = r.mac();
    j["ip"] = r.ip();
    j["ip_mask"] = r.ip_mask();
    j["ip_gateway"] = r.ip_gateway();
    j["ap_name"] = DeviceText(r, DeviceField::Name);
    j["ap_type"] = r.ap_type();
    j["ap_type_str"] = DeviceText(r, DeviceField::Type);
    j["work_mode"] = r.work_mode();
    j["work_mode_str"] = DeviceText(r, DeviceField::WorkMode);
    j["ssid"] = DeviceText(r, DeviceField::Ssid);
    j["channel"] = r.channel(); // the number for scripts; the text is the window's ("Auto" for 0)
    j["channel_str"] = DeviceText(r, DeviceField::Channel);
    j["secure_mode"] = r.secure_mode();
    // The text fields for security and status are only filled for devices that reported; otherwise
    // security is empty and status reads "not reported".
    j["secure_mode_str"] = device.reported ? DeviceText(r, DeviceField::SecureMode) : std::string();
    j["tx_power"] = r.tx_power();
    j["version"] = ListVersion(r);
    j["bridge_transparent"] = r.bridge_transparent();
    j["bridge_transparent_str"] = DeviceText(r, DeviceField::BridgeTransparent);
    j["tdmaEn"] = r.tdmaEn();
    j["tdmaEn_str"] = DeviceText(r, DeviceField::Tdma);
    j["up_time"] = r.up_time();
    j["up_time_str"] = DeviceText(r, DeviceField::UpTime);
    j["ap_status"] = r.ap_status();
    j["ap_status_str"] = device.reported ? DeviceText(r, DeviceField::Status) : std::string("not reported");
    j["reported"] = device.reported;
    return j;
}

void WriteRows(std::ostream& out, const std::vector<nlohmann::ordered_json>& rows, OutputFormat format,
               std::span<const TableColumn> columns, const nlohmann::ordered_json& csvKeys,
               const char* noun) {
    if (format == OutputFormat::Json) {
        // JSON is the whole array at once, indented by 2.
        out << nlohmann::ordered_json(rows).dump(2) << "\n";
        return;
    }
    if (format == OutputFormat::Csv) {
        std::vector<std::string> fields;
        // The header comes from the first row's keys, or from csvKeys when there are no rows, so
        // an empty list still prints column names. Every row's values are written in its own key
        // order, which matches because all rows are built by the same function.
        for (const auto& [key, value] : (rows.empty() ? csvKeys : rows.front()).items()) {
            fields.push_back(key);
        }
        WriteCsvRow(out, fields);
        for (const auto& row : rows) {
            fields.clear();
            for (const auto& [key, value] : row.items()) {
                fields.push_back(Plain(value));
            }
            WriteCsvRow(out, fields);
        }
        return;
    }
    std::vector<std::size_t> widths;
    // Each column is as wide as its widest cell or title, measured in display width rather than
    // bytes, so multibyte names line up.
    for (const auto& c : columns) {
        std::size_t w = DisplayWidth(c.title);
        for (const auto& row : rows) {
            w = std::max(w, DisplayWidth(Plain(row[c.key])));
        }
        widths.push_back(w);
    }
    auto cell = [&](std::size_t i, const std::string& text) {
        // Example: a widest cell of 15 columns is padded to 17, which leaves the two-space gap.
        out << PadToWidth(text, widths[i] + kColumnGap);
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        cell(i, columns[i].title);
    }
    out << "\n";
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            cell(i, Plain(row[columns[i].key]));
        }
        out << "\n";
    }
    // Ends with a count line such as "3 device(s)".
    out << rows.size() << " " << noun << "\n";
}

void WriteDevices(std::ostream& out, const std::vector<ListedDevice>& devices, OutputFormat format) {
    std::vector<nlohmann::ordered_json> rows;
    for (const auto& d : devices) {
        rows.push_back(DeviceJson(d));
    }
    // An empty ListedDevice gives the full key set for the CSV header when the list is empty.
    WriteRows(out, rows, format, kTableColumns, DeviceJson(ListedDevice{}), "device(s)");
}

namespace {

constexpr TableColumn kResultColumns[] = {
    {"MAC", "mac"},
    {"IP", "ip"},
    {"Sent", "sent_str"},
    {"Answer", "answer"},
    {"Verified", "verified_str"},
    {"Detail", "detail"},
};

constexpr TableColumn kDryRunColumns[] = {
    {"MAC", "mac"},           {"IP", "ip"},         {"Type", "msg_type"}, {"Size", "data_len"},
    {"Fields", "fields_str"}, {"Bytes", "payload"},
};

std::string SentText(const std::vector<SentRequest>& sent) {
    std::string text;
    for (const auto& r : sent) {
        text +=
            (text.empty() ? "" : " ") + std::to_string(r.type) + "(" + std::to_string(r.payload.size()) + ")";
    }
    return text;
}

} // namespace

nlohmann::ordered_json ResultJson(const DeviceResult& result) {
    nlohmann::ordered_json j;
    j["mac"] = result.mac;
    j["ip"] = result.ip;
    j["found"] = result.found;
    nlohmann::ordered_json sent = nlohmann::ordered_json::array();
    for (const auto& r : result.sent) {
        sent.push_back({{"msg_type", r.type}, {"data_len", r.payload.size()}});
    }
    j["sent"] = sent;
    j["sent_str"] = SentText(result.sent);
    j["answer"] = result.answer;
    j["verified"] = result.verified;
    j["verified_str"] = result.verified ? "yes" : "no";
    j["detail"] = result.detail;
    return j;
}

void WriteResults(std::ostream& out, const std::vector<DeviceResult>& results, OutputFormat format) {
    std::vector<nlohmann::ordered_json> rows;
    for (const auto& r : results) {
        rows.push_back(ResultJson(r));
    }
    WriteRows(out, rows, format, kResultColumns, ResultJson(DeviceResult{}), "device(s)");
}

void WriteDryRun(std::ostream& out, const std::vector<DeviceResult>& results, OutputFormat format) {
    std::vector<nlohmann::ordered_json> rows;
    for (const auto& result : results) {
        // Gives one row per request sent, not one per device, so a device with three requests
        // fills three rows.
        for (const auto& r : result.sent) {
            nlohmann::ordered_json j;
            j["mac"] = r.mac;
            j["ip"] = r.ip;
            j["msg_type"] = r.type;
            j["data_len"] = r.payload.size();
            j["payload"] = HexText(r.payload);
            j["fields"] = DecodeRequest(r.type, r.payload);
            std::string fields;
            for (const auto& [key, value] : j["fields"].items()) {
                // The decoded fields are joined as space-separated key=value pairs for the table
                // and CSV.
                fields += (fields.empty() ? "" : " ") + key + "=" + Plain(value);
            }
            j["fields_str"] = fields;
            rows.push_back(j);
        }
    }
    // The empty object gives no column names, so an empty dry run in CSV writes a header row with
    // no fields.
    WriteRows(out, rows, format, kDryRunColumns, nlohmann::ordered_json::object(), "request(s)");
}

} // namespace cpe::cli
