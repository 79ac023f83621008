#pragma once

#include "cli/device_output.h"
#include "forms/fleet/CampaignScheduler.h"

#include <ostream>
#include <vector>

namespace cpe::cli {

// When each device entered and left the window, in seconds from the campaign's start.
struct CampaignTimes {
    std::vector<double> started, ended;
    double wall = 0;
};

// What a campaign's closing note compares: one device's cycle and the campaign against the ideal
// sliding window and the window's lock-step batches.
struct CampaignFigures {
    double wall = 0;
    double cycle = 0;    // mean time from request to return of the upgraded devices
    double ideal = 0;    // devices / parallel × cycle
    double lockStep = 0; // batches of `parallel` in start order, each as long as its slowest
};
CampaignFigures FigureCampaign(const CampaignScheduler& s, const CampaignTimes& times);

// One progress line (table) or event (JSON) for device `index` as it is now.
void WriteCampaignProgress(std::ostream& out, OutputFormat format, const CampaignScheduler& s,
                           std::size_t index, double seconds);
// The final table (or JSON summary), the counts and why it stopped, and the figures.
void WriteCampaignSummary(std::ostream& out, OutputFormat format, const CampaignScheduler& s,
                          const CampaignFigures& figures);

} // namespace cpe::cli
