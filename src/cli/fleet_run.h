#pragma once

#include "cli/CliSession.h"
#include "forms/fleet/fleet_engine.h"

#include <ostream>
#include <string>
#include <vector>

// What export, plan and apply share: the found devices with their fresh reports, the plans of a
// fleet file and how they are printed.
namespace cpe::cli {

// The link's timing for fresh reports and verification, with at most `inFlight` devices at once.
FleetTiming FleetTimingOf(CliSession& session, std::size_t inFlight);

// The stored, reported devices after the search, sorted by MAC.
std::vector<ap_info_stu> FoundRecords(CliSession& session);

// A model given as a type code or a catalogue name; nullopt for neither.
std::optional<int> ModelCodeOf(const std::string& text);

// The plan of each device the file reaches, sorted by MAC: named devices that did not answer
// are "not found"; the rest are planned on a fresh report.
std::vector<DevicePlan> PlanFleetFile(CliSession& session, const FleetFile& file, const FleetTiming& timing);

// Per device: its status, the keys that change (old -> new; secrets "changed"), the requests
// (type and size), the refusal or "not found".
void WritePlans(std::ostream& out, const std::vector<DevicePlan>& plans, OutputFormat format);
// "N to change, N unchanged, N refused, N not found".
std::string PlanSummary(const std::vector<DevicePlan>& plans);
// 0 when everything can be applied, 5 when a value is refused, 1 when a device is missing.
int PlanExitCode(const std::vector<DevicePlan>& plans);

} // namespace cpe::cli
