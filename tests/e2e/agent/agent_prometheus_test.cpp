// Watching many segments as an operator does: three segments, each a namespace joined to the
// test's own by a veth pair with its own simulated fleet (20, 30 and 50 devices) and its own
// cpe-cli serve; one real Prometheus, started here (never as a service), scrapes the three every
// second. Its HTTP API must sum 100 devices up, and every query of the Grafana dashboard must run.
// Needs root (ip netns) and the prometheus package; exits 77 (skipped) otherwise.
#include "NamespacePair.h"
#include "SimProcess.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// CPE_BIN_DIR names the directory of the built programs. When it is unset, the agent is looked up
// in the current working directory.
std::string BinDir() {
    const char* bin = std::getenv("CPE_BIN_DIR");
    return bin ? bin : ".";
}

// A TCP port nobody in this namespace listens on now.
std::uint16_t FreePort() {
    // Binding to port 0 on the loopback address makes the kernel pick an unused port. getsockname
    // reads that port back, and the socket is closed before the number is returned.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    // sin_port is in network byte order, so ntohs turns it into the plain number used in
    // Prometheus's listen address.
    return ntohs(a.sin_port);
}

// One segment: its namespace pair, the simulator and agent started inside it, and the device count
// its per-segment sum must reach. Members are destroyed in reverse order, so the agent and
// simulator objects go before the pair.
struct Segment {
    int devices = 0;
    NamespacePair pair;
    SimProcess sim;
    // The second argument is the output text that Start waits for, as "ready" is in the child
    // lifetime test.
    SimProcess agent{BinDir() + "/cpe-cli", "serving "};
    std::string address; // the agent's, in the segment's namespace
};

// Each test gets a fresh temporary folder holding the Prometheus config, its TSDB data and one
// home per agent.
class AgentPrometheus : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array. It
        // returns null on failure, and the ASSERT then ends SetUp.
        char pattern[] = "/tmp/cpe-agent-prometheus-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // Prometheus stops first. Then each agent must exit with status 0, followed by its simulator.
    void TearDown() override {
        prometheus_.Stop();
        for (auto& s : segments_) {
            EXPECT_EQ(s->agent.Stop(), 0) << "an agent did not end cleanly on SIGTERM";
            s->sim.Stop();
        }
        segments_.clear();
        // Setting CPE_KEEP_E2E keeps the folder for inspection. The error_code overload keeps a
        // failed removal from throwing out of TearDown.
        if (!std::getenv("CPE_KEEP_E2E")) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }

    void StartSegment(int index, int devices) {
        auto s = std::make_unique<Segment>();
        s->devices = devices;
        const std::string net = "10.78." + std::to_string(index) + ".";
        std::string why;
        ASSERT_TRUE(s->pair.Create({net + "1/24", net + "2/24"}, why)) << why;
        s->address = net + "2:9798";
        // The seed is 20 + index (21, 22, 23), and ExecPrefix runs the simulator inside the
        // segment's namespace. A failed ASSERT here returns only from this helper, so the segment
        // is never added to segments_.
        ASSERT_TRUE(s->sim.Start({"--loopback", "--devices", std::to_string(devices), "--seed",
                                  std::to_string(20 + index), "--heartbeat-seconds", "1", "--quiet"},
                                 20s, why, s->pair.ExecPrefix()))
            << why;
        // Agents get separate homes, agent1 to agent3, under the temporary folder.
        const std::string home = folder_ + "/agent" + std::to_string(index);
        std::filesystem::create_directories(home);
        ASSERT_TRUE(s->agent.Start({"serve", "--loopback", "--listen", s->address, "--home", home}, 20s, why,
                                   s->pair.ExecPrefix()))
            << why;
        // Only fully started segments are kept, and these are the only ones TearDown stops.
        segments_.push_back(std::move(s));
    }

    // Must run after every StartSegment, because the config lists segments_ as they stand. Target
    // i gets the label segment "s<i>", so the segment started with index 1 becomes s0.
    void StartPrometheus() {
        // Prometheus runs in the test's own namespace, with no ExecPrefix, and scrapes each
        // segment's .2 address over its veth pair.
        port_ = FreePort();
        std::ofstream config(folder_ + "/prometheus.yml");
        // Scrape and evaluation both run every second. The job name is what the
        // up{job="korva-cpe"} query selects later.
        config << "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                  "scrape_configs:\n  - job_name: korva-cpe\n    static_configs:\n";
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            config << "      - targets: ['" << segments_[i]->address
                   << "']\n        labels:\n          segment: s" << i << "\n";
        }
        // The file is closed so that it is complete on disk before Prometheus reads it.
        config.close();
        std::string why;
        // Start waits at most 5 s. With log level warn, stderr stays short; it is printed when the
        // sum never reaches 100.
        ASSERT_TRUE(prometheus_.Start(
            {"--config.file=" + folder_ + "/prometheus.yml", "--storage.tsdb.path=" + folder_ + "/data",
             "--web.listen-address=127.0.0.1:" + std::to_string(port_), "--log.level=warn"},
            5s, why))
            << why;
    }

    // The query's result through the HTTP API (curl encodes it); null when it failed.
    nlohmann::json Query(const std::string& promql) {
        // -G with --data-urlencode puts the encoded query into the URL. -m 5 caps each request at
        // 5 s, and -s keeps progress output out of `out`.
        std::string out;
        RunCommand({"curl", "-s", "-m", "5", "-G", "--data-urlencode", "query=" + promql,
                    "http://127.0.0.1:" + std::to_string(port_) + "/api/v1/query"},
                   &out);
        // Parsing without exceptions turns empty or broken output into a discarded value. That
        // value is not an object, so the function returns null.
        auto body = nlohmann::json::parse(out, nullptr, false);
        if (!body.is_object() || body.value("status", "") != "success") {
            return nullptr;
        }
        return body["data"]["result"];
    }

    // The single value of an aggregating query, as Prometheus writes it ("" when none).
    std::string Scalar(const std::string& promql) {
        const nlohmann::json result = Query(promql);
        if (!result.is_array() || result.size() != 1) {
            return "";
        }
        return result[0]["value"][1].get<std::string>();
    }

    std::string folder_;
    std::vector<std::unique_ptr<Segment>> segments_;
    // Found on PATH, which main checks first. The empty ready text means no output line is
    // awaited.
    SimProcess prometheus_{"prometheus", ""};
    std::uint16_t port_ = 0;
};

TEST_F(AgentPrometheus, OnePrometheusSumsThreeSegments) {
    StartSegment(1, 20);
    StartSegment(2, 30);
    StartSegment(3, 50);
    StartPrometheus();

    std::string sum;
    // Polls twice a second for up to 90 s. Each agent must see its simulator's devices and
    // Prometheus must scrape all three before 20 + 30 + 50 = 100.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while ((sum = Scalar("sum(korva_cpe_up)")) != "100" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(500ms);
    }
    ASSERT_EQ(sum, "100") << "prometheus stderr: " << prometheus_.StderrText();
    // up is the health sample Prometheus records for each scrape target. Three reachable agents
    // sum to "3".
    EXPECT_EQ(Scalar("sum(up{job=\"korva-cpe\"})"), "3");
    // Grouping by the config's segment label gives one series per target: s0, s1 and s2 should
    // hold 20, 30 and 50.
    const nlohmann::json bySegment = Query("sum by (segment) (korva_cpe_up)");
    ASSERT_TRUE(bySegment.is_array());
    std::map<std::string, std::string> counts;
    for (const auto& series : bySegment) {
        // A series without a segment label is counted under "".
        counts[series["metric"].value("segment", "")] = series["value"][1].get<std::string>();
    }
    EXPECT_EQ(counts, (std::map<std::string, std::string>{{"s0", "20"}, {"s1", "30"}, {"s2", "50"}}));

    // Every query of the dashboard is valid PromQL against these metrics.
    const char* source = std::getenv("CPE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream file(std::string(source) + "/dist/grafana/korva-cpe-fleet.json");
    // A missing or malformed file parses to a discarded value and fails the is_object check.
    const auto dashboard = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(dashboard.is_object());
    int queries = 0;
    for (const auto& panel : dashboard["panels"]) {
        for (const auto& target : panel["targets"]) {
            std::string expr = target.value("expr", "");
            // Dashboard variables are not PromQL. $instance becomes the regex .*, and the interval
            // variables become a fixed 1m, so each expression can run. A non-null answer only
            // means the API ran it; an empty result still passes.
            expr = std::regex_replace(expr, std::regex("\\$instance"), ".*");
            expr = std::regex_replace(expr, std::regex("\\$__rate_interval|\\$__range"), "1m");
            EXPECT_FALSE(Query(expr).is_null()) << panel.value("title", "") << ": " << expr;
            ++queries;
        }
    }
    // Requiring at least ten queries keeps a dashboard with its panels gone from passing with
    // nothing checked.
    EXPECT_GE(queries, 10);
    // Joins the up metric to the info metric on (instance, mac), and group_left copies model and
    // version onto each sample. The outer count gives the number of distinct model and version
    // pairs. When that count is 0, "> 0" drops the sample, Scalar returns "", and the expectation
    // fails.
    EXPECT_EQ(Scalar("count(count by (model, version) (korva_cpe_up * on (instance, mac) group_left (model, "
                     "version) korva_cpe_info)) > 0")
                  .empty(),
              false)
        << "devices up by model and version";
}

} // namespace
} // namespace cpe::e2e

// Both checks run before InitGoogleTest, so a skip returns 77 without running any test.
int main(int argc, char** argv) {
    std::string why;
    if (!cpe::e2e::NamespacePair::Available(why)) {
        std::printf("SKIPPED: %s\n", why.c_str());
        return 77;
    }
    // command -v is a shell builtin, so it runs through sh. It exits non-zero when prometheus is
    // not on PATH.
    if (cpe::e2e::RunCommand({"sh", "-c", "command -v prometheus"}) != 0) {
        std::printf("SKIPPED: prometheus is not installed (scripts/deps installs it)\n");
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
