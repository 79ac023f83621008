/*
 * Drives one firmware campaign from the command line. Run builds the upgrade payload, starts the
 * file server and hooks OnChange to the scheduler. Loop then polls every kPollMs: it feeds the
 * scheduler device answers, transfer progress and whole ticks, asks restarting devices for
 * reports, and starts the devices the scheduler releases. Each state change records timings,
 * prints progress and rewrites the state file, and after the loop the summary and exit code
 * follow.
 */
#include "cli/CampaignDriver.h"

#include "core/CodePage.h"
#include "forms/requests/report_request.h"
#include "lang/language.h"
#include "link/message_types.h"
#include "link/report_records.h"
#include "store/device_text.h"

#include <algorithm>
#include <filesystem>

namespace cpe::cli {
namespace {

// How often the driver looks at answers, transfers and the signals: short against a device's
// cycle, so a place in the window is taken again without delay.
constexpr int kPollMs = 20;
// A restarting device is asked for its report this often; one unanswered ask shows the restart.
constexpr auto kAskPeriod = std::chrono::milliseconds(250);
// How long the file server has to say it listens before the campaign gives up on it.
constexpr auto kServerWait = std::chrono::seconds(6);
// Up-time is counted in whole seconds and read at slightly different moments.
constexpr std::uint32_t kUpTimeSlack = 2;

// A report result equal to this makes the driver send the type-16 state request once to a device
// still running.
constexpr int kReportWait = 0;

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

CampaignDriver::CampaignDriver(CliSession& session, IFileServer& server, CampaignScheduler& scheduler,
                               Setup setup, std::ostream& out, std::ostream& err)
    : session_(session), server_(server), scheduler_(scheduler), setup_(std::move(setup)), out_(out),
      err_(err), watch_(scheduler.devices().size()) {
    // -1 marks a device whose start or end time is not known yet; OnChange fills each one once.
    times_.started.assign(watch_.size(), -1);
    times_.ended.assign(watch_.size(), -1);
    for (std::size_t i = 0; i < watch_.size(); ++i) {
        // Seeding shown with the current states lets OnChange tell a real move from a repeated
        // notice.
        watch_[i].shown = scheduler.devices()[i].state;
    }
}

double CampaignDriver::Elapsed() const {
    return std::chrono::duration<double>(Clock::now() - begun_).count();
}

int CampaignDriver::Run() {
    const std::string name = ConsoleCodePage().FromUtf8(setup_.fileName);
    payload_ = BuildUpgradePayload(name, FirmwareFileSize(setup_.path));
    if (!StartServer()) {
        return kExitFailure;
    }
    begun_ = Clock::now();
    scheduler_.SetObserver([this](std::size_t i) { OnChange(i); });
    WriteState();
    Loop();
    server_.Stop();
    times_.wall = Elapsed();
    WriteState();
    WriteCampaignSummary(out_, setup_.format, scheduler_, FigureCampaign(scheduler_, times_));
    const CampaignCounts c = scheduler_.counts();
    // Any device that failed, never started or is still running (for example after Ctrl-C) makes
    // the exit code a failure.
    return c.failed == 0 && c.notStarted == 0 && c.running == 0 ? kExitOk : kExitFailure;
}

bool CampaignDriver::StartServer() {
    const std::string folder = std::filesystem::path(setup_.path).parent_path().string();
    const auto until = Clock::now() + kServerWait;
    if (server_.Start(folder)) {
        // Polls the server state every kPollMs for at most kServerWait. A stop signal in that time
        // stops the server before any device was asked.
        while (server_.state() == IFileServer::State::Starting && Clock::now() < until) {
            if (WaitForStopSignal(kPollMs)) {
                server_.Stop();
                err_ << "cpe-cli: interrupted before the first device; nothing was sent\n";
                return false;
            }
        }
        // A server still Starting after the wait falls through to the failure report, the same as
        // one that failed.
        if (server_.state() == IFileServer::State::Ready) {
            return true;
        }
    }
    const IFileServer::Failure failure = server_.failure();
    server_.Stop();
    err_ << TranslateText(failure.exitCode == kFileServerNeedsPrivilege
                              ? CPE_TR("The file server may not use its port without a privilege.")
                              : CPE_TR("The file server could not start."));
    err_ << (failure.reason.empty() ? "" : "\n" + failure.reason) << "\nnothing was sent\n";
    return false;
}

void CampaignDriver::Loop() {
    const auto tick = std::chrono::milliseconds(setup_.tickMs);
    auto lastTick = Clock::now();
    // The mark is taken before the first request, so answers to it are read, while answers
    // recorded earlier, such as discovery reports, are skipped.
    nextAnswer_ = session_.answers().Mark();
    for (std::size_t i : scheduler_.Next()) {
        Start(i);
    }
    while (!scheduler_.Finished()) {
        // interrupted_ makes the interruption take effect and be reported once; later signals are
        // still consumed by the wait.
        if (WaitForStopSignal(kPollMs) && !interrupted_) {
            interrupted_ = true;
            scheduler_.Interrupt();
            err_ << "cpe-cli: interrupted; no new device starts, " << scheduler_.running()
                 << " running ones finish\n";
        }
        ReadAnswers();
        ReadTransfers();
        // Catches up on whole ticks and carries the remainder. With tickMs 1000 and 2500 ms since
        // the last tick, Tick runs twice and 500 ms carry over.
        while (Clock::now() - lastTick >= tick) {
            scheduler_.Tick();
            lastTick += tick;
        }
        AskReturning();
        for (std::size_t i : scheduler_.Next()) {
            Start(i);
        }
    }
}

void CampaignDriver::Start(std::size_t index) {
    const CampaignDevice& d = scheduler_.devices()[index];
    // The device's stored upgrade-failure status is reset before the upgrade request goes out.
    session_.store().ResetApUpgradeFail(d.mac);
    session_.link().SendPacketMutilcast(d.ip, KORVA_APUpgradeRequest, payload_, d.mac, true);
}

void CampaignDriver::ReadAnswers() {
    const auto now = Clock::now();
    // A deadline of now makes each WaitFor a non-blocking pass, so the loop drains every answer
    // recorded so far. nextAnswer_ moves past each answer, so none is read twice.
    while (auto a = session_.answers().WaitFor(
               nextAnswer_, [](const Answer&) { return true; }, now)) {
        nextAnswer_ = a->sequence + 1;
        const std::size_t i = scheduler_.IndexOf(a->mac);
        // IndexOf gives an index past the list for a MAC that is not in this campaign, and such
        // answers are skipped.
        if (i >= watch_.size()) {
            continue;
        }
        Watch& w = watch_[i];
        const CampaignDevice& d = scheduler_.devices()[i];
        if (a->type == KORVA_APUpgradeResult) {
            if (a->result == kReportWait && !w.stateAsked && IsRunning(d.state)) {
                w.stateAsked = true;
                session_.link().SendPacketMutilcast(d.ip, KORVA_APUpgradeStateRequest, {}, d.mac, true);
            }
            scheduler_.OnReport(i, a->result);
        } else if (a->type == kConfigGetRequest &&
                   (d.state == CampaignState::Returning || d.state == CampaignState::Installing)) {
            w.reportedAt = Clock::now();
            const ap_info_stu fresh = BuildApInfoFromReport(a->packet());
            const std::string version = FirstLine(DeviceText(fresh, DeviceField::Version));
            const auto found = setup_.upTimes.find(d.mac);
            // since is the elapsed time plus one, in whole seconds. With 1000 s found and 60.4 s
            // elapsed, since is 61: a report of 30 s gives 32 < 1061 and counts as a restart,
            // while 1060 s gives 1062, which is not below.
            const auto since = static_cast<std::uint32_t>(Elapsed() + 1);
            const bool lowerUpTime =
                found != setup_.upTimes.end() && fresh.up_time() + kUpTimeSlack < found->second + since;
            // An installing device counts as restarted only on a lower up-time; a changed version
            // alone is not enough here.
            if (d.state == CampaignState::Installing) {
                if (lowerUpTime) {
                    scheduler_.OnRestarted(i, version);
                }
            } else if (lowerUpTime || (w.silent && version != d.versionBefore)) {
                // An unanswered ask alone may be a lost datagram: with the old version and an
                // up-time that runs on, the device has not restarted yet.
                scheduler_.OnReturned(i, version);
            }
        }
    }
}

void CampaignDriver::ReadTransfers() {
    for (std::size_t i = 0; i < watch_.size(); ++i) {
        const CampaignDevice& d = scheduler_.devices()[i];
        if (d.state == CampaignState::Transferring || d.state == CampaignState::Installing) {
            if (const auto transfer = server_.Transfer(d.ip)) {
                scheduler_.OnTransfer(i, *transfer);
            }
        }
    }
}

void CampaignDriver::AskReturning() {
    const auto now = Clock::now();
    for (std::size_t i = 0; i < watch_.size(); ++i) {
        const CampaignDevice& d = scheduler_.devices()[i];
        Watch& w = watch_[i];
        // An installing device is asked as well: its report of the result may be lost on the
        // way, and its up-time then shows the restart that follows the install.
        const bool asking = d.state == CampaignState::Returning || d.state == CampaignState::Installing;
        if (!asking || (w.asked && now - w.askedAt < kAskPeriod)) {
            continue;
        }
        // An earlier ask with no report after it marks a returning device silent, and nothing here
        // clears that again.
        if (d.state == CampaignState::Returning && w.asked && w.reportedAt < w.askedAt) {
            w.silent = true;
        }
        w.asked = true;
        w.askedAt = now;
        session_.link().SendPacketMutilcast(d.ip, kConfigGetRequest, {}, d.mac, false);
    }
}

void CampaignDriver::OnChange(std::size_t index) {
    const CampaignDevice& d = scheduler_.devices()[index];
    if (d.state == CampaignState::Transferring && times_.started[index] < 0) {
        times_.started[index] = Elapsed();
    }
    // A device's start is the first time it is seen transferring, and its end the first time it is
    // upgraded or failed; later notices keep those times.
    if ((d.state == CampaignState::Upgraded || d.state == CampaignState::Failed) && times_.ended[index] < 0) {
        times_.ended[index] = Elapsed();
    }
    const bool moved = watch_[index].shown != d.state;
    watch_[index].shown = d.state;
    // JSON output gets a progress line for every notice and the table only for state moves; the
    // state file is rewritten only on moves.
    if (moved || setup_.format == OutputFormat::Json) {
        WriteCampaignProgress(out_, setup_.format, scheduler_, index, Elapsed());
    }
    if (moved) {
        WriteState();
    }
}

void CampaignDriver::WriteState() {
    if (setup_.stateFile.empty()) {
        return;
    }
    CampaignRecord record{setup_.fileName, setup_.model, scheduler_.devices()};
    // Devices from the earlier record that are not in this run are appended unchanged, so the file
    // keeps them.
    for (const CampaignDevice& e : setup_.earlier.devices) {
        if (scheduler_.IndexOf(e.mac) == scheduler_.devices().size()) {
            record.devices.push_back(e); // not part of this run: kept as it was
        }
    }
    std::string why;
    // A failed write is reported on err and the campaign goes on.
    if (!WriteCampaignState(setup_.stateFile, record, why)) {
        err_ << "cpe-cli: " << why << "\n";
    }
}

} // namespace cpe::cli
