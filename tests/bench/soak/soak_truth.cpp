/*
 * Judges the console's stored device list against the simulator's JSON dump: a stored map from MAC
 * to address text is checked device by device. Devices with no report time are skipped. Every
 * other device gets a silence, taken from the latest of its heartbeat, report and last send, and
 * is judged alive from how fresh its heartbeat is, its longest gap and how long ago it reported.
 * Devices that should be listed but are missing, listed past the expiry, or listed at an address
 * from before they moved are tallied in TruthCheck. The first five such faults are also written
 * out as readable lines.
 */
#include "soak_truth.h"

#include <algorithm>
#include <cstdio>

namespace cpe::soak {
namespace {

constexpr std::size_t kMaxExamples = 5;

// Adds a line only while fewer than kMaxExamples are held, so later faults are counted but not
// described; snprintf cuts the text to 159 characters and always ends it with a NUL.
void Example(TruthCheck& check, const char* what, const std::string& mac, double a, double b) {
    if (check.examples.size() < kMaxExamples) {
        char text[160];
        std::snprintf(text, sizeof text, "%s %s (%.1f s, %.1f s)", what, mac.c_str(), a, b);
        check.examples.emplace_back(text);
    }
}

} // namespace

TruthCheck CheckTruth(const nlohmann::json& truth, const std::unordered_map<std::string, std::string>& stored,
                      const TruthLimits& limits) {
    TruthCheck check;
    const double now = truth.value("now", 0.0);
    for (const nlohmann::json& d : truth.at("devices")) {
        const std::string mac = d.value("mac", "");
        // A default of -1 means the event never happened; every comparison below treats a negative
        // time as absent.
        const double reportedAt = d.value("reported_at", -1.0);
        const double lastBeat = d.value("last_beat", -1.0);
        const double movedAt = d.value("moved_at", -1.0);
        const auto listed = stored.find(mac);
        if (reportedAt < 0) {
            continue; // never asked for its report: the console does not know it
        }
        // Discovery answers keep a device in the console's table as heartbeats do.
        const double silence = now - std::max({lastBeat, reportedAt, d.value("last_sent", -1.0)});
        // A one-second grace over the heartbeat period lets a beat that is slightly late still
        // count: with heartbeatSeconds 5, a beat 6 s ago passes and one 6.5 s ago does not.
        const bool heartbeating = d.value("managed", false) && d.value("online", false) && lastBeat >= 0 &&
                                  now - lastBeat <= limits.heartbeatSeconds + 1;
        // Alive also needs every past gap under shortGapSeconds, and a report older than
        // settleSeconds so the store has had time to record it.
        const bool alive = heartbeating && d.value("longest_gap", 0.0) < limits.shortGapSeconds &&
                           now - reportedAt > limits.settleSeconds;
        if (alive) {
            ++check.simAlive;
            if (listed == stored.end()) {
                ++check.lost;
                Example(check, "lost", mac, now - reportedAt, d.value("longest_gap", 0.0));
            }
        }
        // simDead is counted whether or not the console lists the device; only keptDead below
        // depends on the listing.
        if (silence > limits.expirySeconds) {
            ++check.simDead;
        }
        if (listed == stored.end()) {
            continue;
        }
        check.longestListedSilence = std::max(check.longestListedSilence, silence);
        if (silence > limits.expirySeconds) {
            ++check.keptDead;
            Example(check, "kept", mac, silence, now - reportedAt);
        }
        // A move counts only after heartbeat plus settle time (10 s by default) has passed and a
        // beat has arrived since it, so the console has had its chance to see the new address.
        const bool settledMove = movedAt >= 0 &&
                                 now - movedAt > limits.heartbeatSeconds + limits.settleSeconds &&
                                 lastBeat > movedAt;
        if (alive && settledMove && listed->second != d.value("ip", "")) {
            ++check.staleAddress;
            Example(check, "stale address", mac, now - movedAt, now - lastBeat);
        }
    }
    return check;
}

} // namespace cpe::soak
