#pragma once

#include "cli/device_result.h"
#include "link/ap_info.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// The device list of cpe-cli as a table, JSON or CSV, keyed by the store's column names.
namespace cpe::cli {

enum class OutputFormat { Table, Json, Csv };

// One listed device: its record (texts in the console code page) and whether its full report
// has arrived (false for devices that only answered discovery).
struct ListedDevice {
    ap_info_stu record;
    bool reported = true;
};

// The device as ordered column/value pairs, texts in UTF-8.
nlohmann::ordered_json DeviceJson(const ListedDevice& device);

void WriteDevices(std::ostream& out, const std::vector<ListedDevice>& devices, OutputFormat format);

// A table column: its title and the JSON key it shows.
struct TableColumn {
    const char* title;
    const char* key;
};

// Rows of ordered key/value pairs as a JSON array, CSV with the keys of the first row (or
// `csvKeys` when there is none) as header, or a table of `columns` ending with "`count` <noun>".
void WriteRows(std::ostream& out, const std::vector<nlohmann::ordered_json>& rows, OutputFormat format,
               std::span<const TableColumn> columns, const nlohmann::ordered_json& csvKeys, const char* noun);

// One device's outcome, keyed like the device list where the keys are the same ("mac", "ip").
nlohmann::ordered_json ResultJson(const DeviceResult& result);
void WriteResults(std::ostream& out, const std::vector<DeviceResult>& results, OutputFormat format);

// A dry run: every request with its type, size, bytes in hexadecimal and decoded fields.
void WriteDryRun(std::ostream& out, const std::vector<DeviceResult>& results, OutputFormat format);

} // namespace cpe::cli
