#pragma once

#include "cli/CliSession.h"
#include "cli/upgrade_command.h"

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cpe::cli {

// A firmware campaign over one model: `cpe-cli upgrade --model CODE`.
struct CampaignArgs {
    UpgradeArgs upgrade; // the file, file server port, tick, devices and session
    std::string model;   // type code or model name
    bool all = false;
    int parallel = 10;
    int canary = 1;
    int maxFailures = 3;
    std::string skipVersion;
    std::string state; // state file; empty: none
    bool retryFailed = false;
    bool yes = false;
    bool lockStep = false; // the window's batches, for comparison
};

// The campaign's options on the upgrade command; --model turns a run into a campaign.
void AddCampaignOptions(CLI::App& command, CampaignArgs& args);

// Discovery, selection, the confirmation, then the campaign with one file server for all of it.
int RunCampaign(const CampaignArgs& args, std::ostream& out, std::ostream& err);

} // namespace cpe::cli
