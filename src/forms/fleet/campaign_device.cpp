/*
 * Translates campaign states to and from the words used in progress lines and the state file, and
 * tells which states occupy a place in the window.
 */
#include "forms/fleet/campaign_device.h"

#include <array>
#include <utility>

namespace cpe {
namespace {

// One entry per state; the lookups below walk this table in both directions.
constexpr std::array<std::pair<CampaignState, const char*>, 7> kNames{{
    {CampaignState::Pending, "pending"},
    {CampaignState::Transferring, "transferring"},
    {CampaignState::Installing, "installing"},
    {CampaignState::Returning, "returning"},
    {CampaignState::Upgraded, "upgraded"},
    {CampaignState::Failed, "failed"},
    {CampaignState::Skipped, "skipped"},
}};

} // namespace

// A value missing from the table comes back as "pending".
const char* CampaignStateName(CampaignState state) {
    for (const auto& [s, name] : kNames) {
        if (s == state) {
            return name;
        }
    }
    return "pending";
}

// The match is exact and case-sensitive, so "Pending" gives nullopt.
std::optional<CampaignState> CampaignStateFromName(std::string_view name) {
    for (const auto& [s, text] : kNames) {
        if (name == text) {
            return s;
        }
    }
    return std::nullopt;
}

bool IsRunning(CampaignState state) {
    return state == CampaignState::Transferring || state == CampaignState::Installing ||
           state == CampaignState::Returning;
}

} // namespace cpe
