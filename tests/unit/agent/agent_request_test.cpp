/*
 * Tests the agent's read-only HTTP handling and its discovery schedule. HandleAgentRequest is fed
 * method and path pairs against a fake page source that counts page builds. Each case checks the
 * status, the 405 flag, the content type, and that only served pages were built. DiscoveryRounds
 * is stepped with next() and Passed() from a fixed start to check both the offsets of its rounds
 * and its shortest spacing.
 */
#include "agent/agent_request.h"
#include "agent/discovery_rounds.h"
#include "agent/exposition.h"

#include <gtest/gtest.h>

namespace cpe::agent {
namespace {

// Every Metrics or Devices call adds one to reads, so a case can prove that a refused request or a
// health check built no page; Healthy only returns the flag.
struct FakePages : IAgentPages {
    bool healthy = true;
    int reads = 0;
    // The comma operator counts the read first, then returns the fixed body.
    std::string Metrics() override { return ++reads, "korva_cpe_up 1\n"; }
    std::string Devices() override { return ++reads, "[]\n"; }
    bool Healthy() override { return healthy; }
};

TEST(AgentRequest, ReadOnlyPagesAnd404Or405ForEverythingElse) {
    struct Case {
        std::string_view method, path;
        int status;
        std::string_view contentType;
    } cases[] = {
        {"GET", "/metrics", 200, kExpositionContentType},
        {"HEAD", "/metrics", 200, kExpositionContentType},
        {"GET", "/devices", 200, "application/json"},
        {"GET", "/healthz", 200, "text/plain; charset=utf-8"},
        {"POST", "/metrics", 405, ""},
        {"PUT", "/devices", 405, ""},
        {"DELETE", "/healthz", 405, ""},
        {"get", "/metrics", 405, ""}, // methods are case-sensitive
        {"", "/metrics", 405, ""},
        {"GET", "/", 404, ""},
        {"GET", "/metrics/", 404, ""},
        {"GET", "/METRICS", 404, ""},
        {"GET", "", 404, ""},
        {"GET", std::string_view("/metrics\0x", 10), 404, ""},
        {"POST", "/reboot", 404, ""},
    };
    // A fresh fake for each case restarts reads at zero.
    for (const Case& c : cases) {
        FakePages pages;
        const AgentResponse r = HandleAgentRequest(c.method, c.path, pages);
        SCOPED_TRACE(std::string(c.method) + " " + std::string(c.path));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.methodNotAllowed, c.status == 405);
        if (!c.contentType.empty()) {
            EXPECT_EQ(r.contentType, c.contentType);
        }
        // Served /metrics and /devices requests, HEAD included, build the body exactly once;
        // /healthz and every 404 or 405 build nothing.
        EXPECT_EQ(pages.reads, c.status == 200 && c.path != "/healthz" ? 1 : 0)
            << "refused requests read nothing";
    }
    // With the health flag cleared, the same /healthz request that gave 200 above must give 503.
    FakePages down;
    down.healthy = false;
    EXPECT_EQ(HandleAgentRequest("GET", "/healthz", down).status, 503);
}

TEST(DiscoveryRounds, ThreePassesAtTheStartThenARoundEveryPeriod) {
    using namespace std::chrono_literals;
    // The start sits well past the clock's epoch so that every offset below comes out positive.
    const auto t0 = DiscoveryRounds::Clock::time_point{} + 1000s;
    DiscoveryRounds rounds(60s, t0);
    std::vector<std::chrono::seconds> offsets;
    for (int i = 0; i < 7; ++i) {
        offsets.push_back(std::chrono::duration_cast<std::chrono::seconds>(rounds.next() - t0));
        rounds.Passed();
    }
    // Each next() is read before its Passed(): 3 s and 6 s, then 60, 63 and 66 s, then 120 and 123
    // s past t0.
    EXPECT_EQ(offsets, (std::vector<std::chrono::seconds>{3s, 6s, 60s, 63s, 66s, 120s, 123s}));
    // With a 1 s period, two passes must push the next round to kShortestEvery past t0 rather than
    // 1 or 2 s.
    DiscoveryRounds tooOften(1s, t0);
    tooOften.Passed();
    tooOften.Passed();
    EXPECT_EQ(tooOften.next() - t0, DiscoveryRounds::kShortestEvery) << "rounds never overlap";
}

} // namespace
} // namespace cpe::agent
