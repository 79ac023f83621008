// cpe-cli serve against a simulated fleet in the test's private namespace: the metrics a
// Prometheus reads, the inventory, supervision as it shows there, refused requests, the lock.
#include "agent_fixture.h"

#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/socket.h>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

class AgentE2e : public AgentFixture {
protected:
    // Runs a shell command; stdout and stderr together.
    static int Shell(const std::string& command, std::string& output) {
        // The shell redirects stderr into the same captured output.
        return RunCommand({"sh", "-c", command + " 2>&1"}, &output);
    }

    std::vector<nlohmann::json> FleetFile() {
        std::ifstream in(PathIn("fleet.json"));
        // Parsing with exceptions off yields a discarded value on a missing or bad file, which is
        // not an object, so the caller gets an empty list.
        const auto fleet = nlohmann::json::parse(in, nullptr, false);
        return fleet.is_object() ? fleet["devices"].get<std::vector<nlohmann::json>>()
                                 : std::vector<nlohmann::json>{};
    }

    // True once exactly `devices` samples of the up family read 1.
    bool AllUp(std::size_t devices, std::string& text) {
        return WaitForMetrics(
            [&](const std::string& t) { return CountValue(Samples(t, "up"), "1") == devices; }, text);
    }
};

TEST_F(AgentE2e, FleetOf50IsUpPassesPromtoolAndDevicesMatchTheList) {
    StartFleet(50, {"--dump-fleet", PathIn("fleet.json")});
    StartServe();
    std::string text;
    ASSERT_TRUE(AllUp(50, text)) << text.substr(0, 2000);
    EXPECT_EQ(Samples(text, "devices", "state=\"up\""), std::vector<std::string>{"50"});
    EXPECT_EQ(Samples(text, "info").size(), 50u);
    EXPECT_EQ(CountValue(Samples(text, "status", "status=\"Online\""), "1"), 50u);
    // Exactly one counted request of msg_type 2 per device, 50 in all.
    EXPECT_EQ(Samples(text, "requests_sent_total", "msg_type=\"2\""), std::vector<std::string>{"50"});

    const HttpReply metrics = Get("/metrics");
    EXPECT_EQ(metrics.Header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    std::ofstream(PathIn("metrics.txt")) << metrics.body;
    std::string lint;
    // A missing promtool fails the test rather than skipping the lint.
    if (Shell("command -v promtool", lint) != 0) {
        ADD_FAILURE() << "promtool (Debian package prometheus) is missing: scripts/deps installs it";
    } else {
        EXPECT_EQ(Shell("promtool check metrics < '" + PathIn("metrics.txt") + "'", lint), 0) << lint;
    }
    // HEAD must answer 200 with no body.
    const HttpReply head = HttpExchange("127.0.0.1", port_, "HEAD /metrics HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());

    // No key of the fleet shows anywhere.
    const std::string devices = Get("/devices").body;
    for (const auto& device : FleetFile()) {
        for (const char* key : {"wpapsk_key_value", "wpa_key", "wep_key_value0", "wep_key_value1"}) {
            const std::string secret = device.value(key, "");
            // Keys under five characters are skipped, since such short text could turn up in the
            // output by chance.
            if (secret.size() >= 5) {
                EXPECT_EQ(metrics.body.find(secret), std::string::npos) << key;
                EXPECT_EQ(devices.find(secret), std::string::npos) << key;
            }
        }
    }

    // The lock names the agent, with the command that stops it.
    std::string refused;
    std::filesystem::create_directories(PathIn("second"));
    std::filesystem::create_directories(PathIn("list"));
    // A second instance is refused with exit status 4 even though it uses its own home folder.
    EXPECT_EQ(Shell(Cli() + " list --loopback --seconds 1 --home '" + PathIn("second") + "'", refused), 4);
    const std::string pid = std::to_string(serve_.Pid());
    EXPECT_NE(refused.find("cpe-cli serve (pid " + pid + ", http://127.0.0.1:" + std::to_string(port_) + ")"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("stop it with: kill " + pid), std::string::npos) << refused;

    // At its end the agent releases every device; it never sent anything but discovery, report
    // requests and heartbeat acknowledgements before.
    ASSERT_EQ(serve_.Stop(), 0);
    auto released = [](const std::vector<nlohmann::json>& lines) {
        std::set<std::string> macs;
        for (const auto& line : lines) {
            // Counts distinct MACs that the simulator received a message of type 17 for; all 50
            // must appear within 5 s.
            if (line.value("dir", "") == "rx" && line.value("msg_type", 0) == 17) {
                macs.insert(line.value("mac", ""));
            }
        }
        return macs.size();
    };
    EXPECT_TRUE(Events().WaitFor([&](const auto& lines) { return released(lines) == 50u; }, 5s))
        << released(Events().Lines());
    for (const auto& line : Events().Matching({{"dir", "rx"}})) {
        const int type = line.value("msg_type", 0);
        // Every message the simulator received must be of type 1, 2, 15 or 17.
        EXPECT_TRUE(type == 1 || type == 2 || type == 15 || type == 17) << line.dump();
    }

    // The inventory is what cpe-cli list prints (but for the up-time, which went on).
    std::string listed;
    ASSERT_EQ(RunCommand({Cli(), "list", "--loopback", "--seconds", "4", "--format", "json", "--home",
                          PathIn("list")},
                         &listed),
              0)
        << listed;
    auto served = nlohmann::json::parse(devices, nullptr, false);
    auto fresh = nlohmann::json::parse(listed, nullptr, false);
    ASSERT_TRUE(served.is_array() && fresh.is_array()) << devices.substr(0, 500) << "\n"
                                                       << listed.substr(0, 500);
    ASSERT_EQ(served.size(), 50u);
    ASSERT_EQ(fresh.size(), served.size());
    // Compared position by position, so both outputs must list the devices in the same order.
    for (std::size_t i = 0; i < served.size(); ++i) {
        for (auto* object : {&served[i], &fresh[i]}) {
            object->erase("up_time");
            object->erase("up_time_str");
        }
        EXPECT_EQ(served[i], fresh[i]) << i;
    }
}

TEST_F(AgentE2e, SilentDeviceTurnsDownThenLeaves) {
    StartFleet(10, {"--dump-fleet", PathIn("fleet.json")});
    StartServe();
    std::string text;
    ASSERT_TRUE(AllUp(10, text)) << text.substr(0, 2000);
    const auto fleet = FleetFile();
    ASSERT_EQ(fleet.size(), 10u);
    const std::string mac = fleet[3].value("mac", "");
    const std::string label = "mac=\"" + mac + "\"";
    // The control line names device index 3, the same device as fleet[3].
    Control("silence 3 120");

    // First stage: the device's up sample reads 0 while the other nine stay 1.
    ASSERT_TRUE(WaitForMetrics(
        [&](const std::string& t) { return Samples(t, "up", label) == std::vector<std::string>{"0"}; }, text))
        << text.substr(0, 2000);
    EXPECT_EQ(CountValue(Samples(text, "up"), "1"), 9u) << "the others stay up";
    EXPECT_EQ(Samples(text, "devices", "state=\"down\""), std::vector<std::string>{"1"});

    // Second stage: the device's up sample disappears entirely, and info, the down count and
    // /devices must drop it too.
    ASSERT_TRUE(WaitForMetrics([&](const std::string& t) { return Samples(t, "up", label).empty(); }, text))
        << text.substr(0, 2000);
    EXPECT_EQ(Samples(text, "devices", "state=\"up\""), std::vector<std::string>{"9"});
    EXPECT_EQ(Samples(text, "devices", "state=\"down\""), std::vector<std::string>{"0"});
    EXPECT_TRUE(Samples(text, "info", label).empty());
    EXPECT_EQ(Get("/devices").body.find(mac), std::string::npos);
}

TEST_F(AgentE2e, MalformedAndRefusedRequestsGet4xxAndTheAgentStaysUp) {
    StartFleet(2);
    StartServe();
    const std::string host = "Host: a\r\n";
    struct Case {
        std::string what, request;
        // The two negative codes let one table hold exact statuses, any 4xx, and a closed
        // connection.
        int status; // 0: any 4xx; -1: closed without an answer
    } cases[] = {
        // Not an HTTP request line at all: the library closes without an answer the client could read.
        {"garbage", "garbage\r\n\r\n", -1},
        {"no Host in HTTP/1.1", "GET /metrics HTTP/1.1\r\n\r\n", 400},
        {"header without colon", "GET /metrics HTTP/1.1\r\n" + host + "NoColonHere\r\n\r\n", 400},
        {"long path", "GET /" + std::string(40000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 0},
        {"headers past the bound",
         "GET /metrics HTTP/1.1\r\n" + host + std::string(20000, 'X') + ": y\r\n\r\n", 0},
        {"POST with a body", "POST /metrics HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 405},
        {"GET with a large body",
         "GET /metrics HTTP/1.1\r\n" + host + "Content-Length: 1000000\r\n\r\n" + std::string(65536, 'b'),
         413},
        {"chunked body",
         "GET /devices HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         413},
        {"DELETE", "DELETE /devices HTTP/1.1\r\n" + host + "\r\n", 405},
        {"unknown path", "GET /reboot HTTP/1.1\r\n" + host + "\r\n", 404},
        {"unknown version", "GET /metrics HTTP/7.0\r\n" + host + "\r\n", 505},
    };
    // Each case uses a fresh connection with a 5 s time-out; the health check after it stops the
    // test at the first case that leaves the agent unable to answer.
    for (const Case& c : cases) {
        const HttpReply reply = HttpExchange("127.0.0.1", port_, c.request, 5s);
        if (c.status == -1) {
            EXPECT_TRUE(reply.status == 0 && reply.closed) << c.what << ": " << reply.status;
        } else if (c.status != 0) {
            EXPECT_EQ(reply.status, c.status) << c.what << "\n" << reply.headers;
        } else {
            EXPECT_TRUE(reply.status >= 400 && reply.status < 500) << c.what << ": " << reply.status;
        }
        // Any 405 must list the allowed methods.
        if (reply.status == 405) {
            EXPECT_EQ(reply.Header("Allow"), "GET, HEAD") << c.what;
        }
        ASSERT_EQ(Get("/healthz").status, 200) << "after " << c.what;
    }

    // One connection, two requests: kept alive between them.
    const HttpReply two = HttpExchange("127.0.0.1", port_,
                                       "GET /healthz HTTP/1.1\r\n" + host + "\r\nGET /healthz HTTP/1.1\r\n" +
                                           host + "Connection: close\r\n\r\n",
                                       5s, true);
    // The status is the first reply's; the second reply's status line must show up in the body
    // text that follows.
    EXPECT_EQ(two.status, 200);
    EXPECT_NE(two.body.find("HTTP/1.1 200"), std::string::npos) << "the second answer follows the first";

    // A client that sends half a request and waits holds nobody else up.
    const int slow = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(slow, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    // Nine bytes of a request line, never finished, keep this connection open and waiting.
    ASSERT_EQ(::send(slow, "GET /metr", 9, MSG_NOSIGNAL), 9);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Get("/metrics").status, 200);
    // The full request on another connection must be answered within 2 s while the slow one is
    // still open.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ::close(slow);

    // Connections from one address are bounded: idle ones beyond the bound are turned away, and
    // the agent serves again once they are gone.
    std::vector<int> idle;
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        idle.push_back(fd);
    }
    EXPECT_EQ(Get("/healthz", 2s).status, 0) << "a ninth connection from the same address";
    for (int fd : idle) {
        ::close(fd);
    }
    bool served = false;
    // Up to 50 attempts, 50 ms apart, give the agent time to notice the closed sockets.
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        served = Get("/healthz").status == 200;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(served);
}

TEST_F(AgentE2e, LaterDevicesJoinAtTheNextRoundAndNoneIsReleased) {
    StartFleet(5);
    // Searches every 10 s, so devices started later are found by a following round.
    StartServe({"--search-every", "10"});
    std::string text;
    ASSERT_TRUE(AllUp(5, text)) << text.substr(0, 2000);
    // The start's round is over once its three passes arrived: later devices wait for the next.
    ASSERT_TRUE(Events().WaitFor(
        [](const std::vector<nlohmann::json>& lines) {
            // Three type-1 messages received on port 9786 mark the start's round as done.
            return std::count_if(lines.begin(), lines.end(), [](const nlohmann::json& l) {
                       return l.value("dir", "") == "rx" && l.value("msg_type", 0) == 1 &&
                              l.value("port", 0) == 9786;
                   }) >= 3;
        },
        20s));
    SimProcess later;
    std::string why;
    // Three more devices in another address range and with another seed make 8 in all.
    ASSERT_TRUE(later.Start({"--loopback", "--addresses", "127.3.0.0/16", "--devices", "3", "--seed", "9",
                             "--heartbeat-seconds", kHeartbeatSeconds},
                            10s, why))
        << why;
    EXPECT_TRUE(AllUp(8, text)) << text.substr(0, 2000);
    // Re-reads the event log so the count below sees everything up to now.
    Events().Refresh();
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 17}}), 0u)
        << "a round released devices found before";
    EXPECT_EQ(later.Stop(), 0);
}

} // namespace
} // namespace cpe::e2e
