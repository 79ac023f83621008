/*
 * Runs one device's site survey through the bridge survey form and prints the access points it
 * reports. RunSurvey starts the session's search, finds the device by MAC, then hands it to
 * RunSurveyPass. That pass builds a requester, a timer set and a form that live only for the pass,
 * starts the survey, and fires every active timer once per tick until the form stops scanning. The
 * resulting rows become ordered JSON objects whose keys match the columns of kSurveyTable, and
 * they are written in the session's chosen format.
 */
#include "cli/survey_command.h"

#include "cli/TickTimers.h"
#include "cli/command_options.h"
#include "forms/bridge/BridgePageForm.h"
#include "forms/bridge/survey_texts.h"

#include <iostream>

namespace cpe::cli {
namespace {

// The bridge page's side of the survey: the request of its survey worker, sent here at once.
class SurveyRequester final : public ISurveyRequester {
public:
    SurveyRequester(IPageLink& link, BridgeTarget target) : link_(link), target_(std::move(target)) {}
    // The form's request runs SearchApThreadFunc directly in the calling thread instead of handing
    // it to a separate worker.
    void RequestSurvey() override { SearchApThreadFunc(link_, target_); }
    int TargetTypeCode() const override { return target_.typeCode; }

private:
    IPageLink& link_;
    BridgeTarget target_;
};

// Channel and signal are read from row.ap rather than from the row's texts. Only texts 0, 2 and 3
// are used.
nlohmann::ordered_json SurveyJson(const SurveyRow& row) {
    nlohmann::ordered_json j;
    j["ssid"] = row.texts[0];
    j["channel"] = row.ap.channel();
    j["mac"] = row.texts[2];
    j["security"] = row.texts[3];
    j["signal_dbm"] = row.ap.signal();
    j["signal_image"] = row.signalImage;
    return j;
}

// Each key must equal a key set by SurveyJson, and the column order here is the order of the
// output.
constexpr std::array<TableColumn, 6> kSurveyTable = {{
    {"SSID", "ssid"},
    {"CHANNEL", "channel"},
    {"MAC", "mac"},
    {"SECURITY", "security"},
    {"SIGNAL", "signal_dbm"},
    {"LEVEL", "signal_image"},
}};

} // namespace

std::vector<SurveyRow> RunSurveyPass(CliSession& session, const ap_info_stu& device, int tickMs) {
    SurveyRequester requester(session.link(), BridgeTarget{device.ip(), device.mac(), device.ap_type()});
    TickTimers timers;
    BridgeSurveyForm form(session.store(), session.link(), requester, timers);
    form.StartSurvey();
    // A stop signal abandons the pass with no rows, which RunSurvey then reports as a device that
    // did not answer.
    while (form.scanning()) {
        if (WaitForStopSignal(tickMs)) {
            return {};
        }
        // Each timer that is running gets one OnTimer call per tick of tickMs.
        for (int id : timers.active()) {
            form.OnTimer(id);
        }
    }
    return form.rows();
}

int RunSurvey(const SurveyArgs& args, std::ostream& out, std::ostream& err) {
    CliSession session(args.session);
    if (const int rc = session.StartAndSearch(err); rc != kExitOk) {
        return rc;
    }
    const auto device = session.Find(args.mac);
    if (!device) {
        err << "cpe-cli: " << args.mac << " not found\n";
        return kExitFailure;
    }
    const std::vector<SurveyRow> rows = RunSurveyPass(session, *device, args.tickMs);
    std::vector<nlohmann::ordered_json> listed;
    for (const SurveyRow& row : rows) {
        listed.push_back(SurveyJson(row));
    }
    // Holds each column key with a null value and is built from kSurveyTable, so it always matches
    // the table.
    nlohmann::ordered_json keys = nlohmann::ordered_json::object();
    for (const TableColumn& c : kSurveyTable) {
        keys[c.key] = nullptr;
    }
    // The list is written before the empty check, so an empty survey still prints its empty list
    // before failing.
    WriteRows(out, listed, args.session.format, kSurveyTable, keys, "access points");
    if (rows.empty()) {
        err << "cpe-cli: " << args.mac << " did not answer the survey\n";
        return kExitFailure;
    }
    return kExitOk;
}

namespace {

class SurveyCommand final : public Command {
public:
    SurveyCommand()
        : Command("survey",
                  "list the access points a device hears, strongest first (the bridge page's survey)") {}
    int Run() override { return RunSurvey(args_, std::cout, std::cerr); }

protected:
    void AddOptions(CLI::App& c) override {
        AddMacArgument(c, args_.mac, "the device's MAC");
        AddTickOption(c, args_.tickMs, "length of the survey page's tick (default 1000)");
        AddSessionOptions(c, args_.session, false);
    }

private:
    SurveyArgs args_;
};

} // namespace

std::unique_ptr<Command> MakeSurveyCommand() {
    return std::make_unique<SurveyCommand>();
}

} // namespace cpe::cli
