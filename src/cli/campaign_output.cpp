/*
 * Turns a CampaignScheduler's devices and their CampaignTimes into live progress lines, a closing
 * summary and comparison figures, each either as an aligned table or as single-line JSON events.
 * FigureCampaign must run first, because WriteCampaignSummary only prints the figures it is given,
 * and it reads the scheduler's parallel limit to size the window. WriteCampaignProgress reports
 * one device by index as it stands at that moment. Progress and summary share Detail and
 * DeviceJson, so a device is described the same way in both.
 */
#include "cli/campaign_output.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

namespace cpe::cli {
namespace {

// Always one decimal place plus the unit: 12.34 becomes "12.3 s" and 0 becomes "0.0 s".
std::string Seconds(double s) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << s << " s";
    return text.str();
}

// What a device's line says after its state.
std::string Detail(const CampaignDevice& d) {
    // While bytes are moving, the line shows "sent of size" only once a size is known and is
    // otherwise empty; an Upgraded device shows its reason when `earlier` is set, otherwise the
    // version it now reports.
    switch (d.state) {
    case CampaignState::Transferring:
    case CampaignState::Installing:
        return d.size > 0 ? std::to_string(d.sent) + " of " + std::to_string(d.size) + " bytes"
                          : std::string();
    case CampaignState::Upgraded:
        return d.earlier ? d.reason : "version " + d.version;
    case CampaignState::Returning:
        return "restarting";
    default:
        return d.reason;
    }
}

// Built with nlohmann::json rather than ordered_json, so the keys come out sorted alphabetically,
// not in the order written here.
nlohmann::json DeviceJson(const CampaignDevice& d) {
    return {{"mac", d.mac},         {"ip", d.ip},        {"state", CampaignStateName(d.state)},
            {"sent", d.sent},       {"size", d.size},    {"version_before", d.versionBefore},
            {"version", d.version}, {"reason", d.reason}};
}

std::string CountsLine(const CampaignCounts& c) {
    return "upgraded " + std::to_string(c.upgraded) + ", failed " + std::to_string(c.failed) + ", skipped " +
           std::to_string(c.skipped) + ", not started " + std::to_string(c.notStarted);
}

} // namespace

CampaignFigures FigureCampaign(const CampaignScheduler& s, const CampaignTimes& times) {
    CampaignFigures f;
    f.wall = times.wall;
    std::vector<std::pair<double, double>> cycles; // start, length of every device that ran
    double upgradedTotal = 0;
    int upgraded = 0;
    for (std::size_t i = 0; i < s.devices().size(); ++i) {
        // A device counts only if it has both a start and an end time that are not negative, which
        // leaves out devices that never entered or never left the window; the size check also
        // covers a times vector shorter than the device list.
        if (i >= times.started.size() || times.started[i] < 0 || times.ended[i] < 0) {
            continue;
        }
        const double length = times.ended[i] - times.started[i];
        cycles.emplace_back(times.started[i], length);
        // Every device that ran occupied a window slot and goes into `cycles`, but only upgraded
        // devices feed the mean cycle, so failures count toward the batches without skewing the
        // cycle.
        if (s.devices()[i].state == CampaignState::Upgraded) {
            upgradedTotal += length;
            ++upgraded;
        }
    }
    // With no upgraded device, cycle, ideal and lockStep all stay 0, and the summary then leaves
    // out its figures line because it checks `cycle > 0`.
    if (upgraded == 0) {
        return f;
    }
    f.cycle = upgradedTotal / upgraded;
    const int parallel = s.limits().parallel;
    // Example: 25 devices ran, parallel is 10 and the mean cycle is 60 s, so ideal = 25 / 10 × 60
    // = 150 s.
    f.ideal = static_cast<double>(cycles.size()) / parallel * f.cycle;
    // Pairs sort by start time first, so each batch below is a run of devices that started one
    // after another.
    std::sort(cycles.begin(), cycles.end());
    // Example: 25 sorted cycles with parallel 10 make batches of 10, 10 and 5. lockStep is the sum
    // of each batch's longest cycle, as if every batch had to wait for its slowest device.
    for (std::size_t b = 0; b < cycles.size(); b += static_cast<std::size_t>(parallel)) {
        double longest = 0;
        for (std::size_t i = b; i < std::min(cycles.size(), b + static_cast<std::size_t>(parallel)); ++i) {
            longest = std::max(longest, cycles[i].second);
        }
        f.lockStep += longest;
    }
    return f;
}

void WriteCampaignProgress(std::ostream& out, OutputFormat format, const CampaignScheduler& s,
                           std::size_t index, double seconds) {
    const CampaignDevice& d = s.devices()[index];
    if (format == OutputFormat::Json) {
        nlohmann::json event = DeviceJson(d);
        event["event"] = "device";
        // Rounds to milliseconds: 1.23456 becomes 1.235.
        event["time"] = std::round(seconds * 1000) / 1000;
        // dump(-1) writes the event on one line, so each line holds one event. The replace handler
        // substitutes invalid UTF-8 instead of throwing, and endl flushes so each event appears as
        // it happens.
        out << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
        return;
    }
    // std::left is sticky, so std::right is restored after the padded columns; otherwise the next
    // line's right-aligned time would print left-aligned.
    out << std::setw(8) << Seconds(seconds) << "  " << d.mac << "  " << std::left << std::setw(15) << d.ip
        << std::setw(13) << CampaignStateName(d.state) << std::right << Detail(d) << std::endl;
}

void WriteCampaignSummary(std::ostream& out, OutputFormat format, const CampaignScheduler& s,
                          const CampaignFigures& f) {
    const CampaignCounts c = s.counts();
    if (format == OutputFormat::Json) {
        nlohmann::json devices = nlohmann::json::array();
        for (const CampaignDevice& d : s.devices()) {
            devices.push_back(DeviceJson(d));
        }
        nlohmann::json summary = {{"event", "summary"},          {"upgraded", c.upgraded},
                                  {"failed", c.failed},          {"skipped", c.skipped},
                                  {"not_started", c.notStarted}, {"stop", CampaignStopText(s.stop())},
                                  {"wall_seconds", f.wall},      {"cycle_seconds", f.cycle},
                                  {"ideal_seconds", f.ideal},    {"lock_step_seconds", f.lockStep},
                                  {"devices", devices}};
        out << summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
        return;
    }
    // The header's spacing matches the rows: the MAC, two spaces, the IP padded to 15 and the
    // result padded to 13.
    out << "\nMAC                IP             RESULT       DETAIL\n";
    for (const CampaignDevice& d : s.devices()) {
        out << d.mac << "  " << std::left << std::setw(15) << d.ip << std::setw(13)
            << CampaignStateName(d.state) << std::right << Detail(d) << "\n";
    }
    out << CountsLine(c) << "; " << CampaignStopText(s.stop()) << "\n";
    if (f.cycle > 0) {
        // The percentage is wall / ideal × 100; for example, a wall of 180 s against an ideal of
        // 150 s prints 120%, and an ideal of 0 prints 0.
        out << "campaign " << Seconds(f.wall) << "; one device's cycle " << Seconds(f.cycle) << "; ideal "
            << Seconds(f.ideal) << " (" << (f.ideal > 0 ? std::lround(100.0 * f.wall / f.ideal) : 0)
            << "% of it); lock-step batches of " << s.limits().parallel << " about " << Seconds(f.lockStep)
            << "\n";
    }
}

} // namespace cpe::cli
