#pragma once

#include "cli/CliSession.h"
#include "cli/campaign_output.h"
#include "forms/fleet/CampaignScheduler.h"
#include "forms/fleet/campaign_state_file.h"
#include "forms/maintenance/file_server.h"
#include "forms/requests/upgrade_request.h"

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace cpe::cli {

// Runs a campaign on the engine: one file server for all of it, the per-device request sequence
// (reset of a failed status, type 11, type 16 to a waiting device), the devices' reports and the
// server's transfer lines fed to the scheduler, returning devices asked for fresh reports, the
// state file written as devices change, Ctrl-C honoured, and the closing summary.
class CampaignDriver {
public:
    struct Setup {
        std::string path; // the firmware file
        std::string fileName;
        int model = 0;
        std::string stateFile; // empty: none
        CampaignRecord earlier;
        std::map<std::string, std::uint32_t> upTimes; // each device's up-time when found
        int tickMs = 1000;
        OutputFormat format = OutputFormat::Table;
    };

    CampaignDriver(CliSession& session, IFileServer& server, CampaignScheduler& scheduler, Setup setup,
                   std::ostream& out, std::ostream& err);

    // The whole campaign; the command's exit code.
    int Run();

private:
    using Clock = std::chrono::steady_clock;
    struct Watch {
        Clock::time_point askedAt{};
        Clock::time_point reportedAt{};
        bool asked = false;
        bool silent = false;     // a report request went unanswered: the device restarted
        bool stateAsked = false; // type 16 sent
        CampaignState shown = CampaignState::Pending;
    };

    CliSession& session_;
    IFileServer& server_;
    CampaignScheduler& scheduler_;
    Setup setup_;
    std::ostream& out_;
    std::ostream& err_;
    UpgradePayload payload_{};
    std::vector<Watch> watch_;
    CampaignTimes times_;
    Clock::time_point begun_;
    std::uint64_t nextAnswer_ = 0;
    bool interrupted_ = false;

    bool StartServer();
    void Loop();
    void Start(std::size_t index);
    void ReadAnswers();
    void ReadTransfers();
    void AskReturning(); // and the installing devices
    void OnChange(std::size_t index);
    void WriteState();
    double Elapsed() const;
};

} // namespace cpe::cli
