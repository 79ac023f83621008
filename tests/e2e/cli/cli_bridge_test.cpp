// The site survey and the bridge request by cpe-cli over a veth pair (root only): a station
// lists what it hears and joins a surveyed access point, judged by the simulator.
#include "cli_run.h"

#include <cstdio>

namespace cpe::e2e {
namespace {

// Written into the fleet as survey_aps, and the JSON survey must list at least this many.
constexpr int kSurveyAps = 40; // more than one survey datagram carries

// Foreign access points of the simulator carry 06:1f.
bool IsForeignPskAp(const nlohmann::json& ap) {
    // True for a "06:1f:" MAC whose security text contains "PSK" anywhere.
    const std::string security = ap["security"];
    return ap["mac"].get<std::string>().rfind("06:1f:", 0) == 0 && security.find("PSK") != std::string::npos;
}

// The simulator's documented key of a foreign access point: "pass-" and its last six hex digits.
std::string ForeignKey(const std::string& mac) {
    // MAC positions 9, 12 and 15 hold the last three octets. For example, 06:1f:00:00:00:01 gives
    // "pass-000001".
    return "pass-" + mac.substr(9, 2) + mac.substr(12, 2) + mac.substr(15, 2);
}

// The bridge request's secure_mode for a surveyed security text.
int SecureModeOf(const std::string& security) {
    // Decided by prefix: "WPA/WPA2" gives 4, another "WPA2" prefix gives 3, and anything else
    // gives 2.
    if (security.rfind("WPA/WPA2", 0) == 0) {
        return 4;
    }
    return security.rfind("WPA2", 0) == 0 ? 3 : 2;
}

// Each byte becomes two lowercase hex digits; "pass", for example, becomes "70617373".
std::string Hex(const std::string& text) {
    std::string hex;
    char two[3];
    for (unsigned char c : text) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

// One station with a fixed MAC and IP behind the veth pair. newIp is the fixed address the bridge
// request carries.
class CliBridgeTest : public CliOpsFixture {
protected:
    NamespacePair pair;
    const std::string station = "02:00:00:00:02:01";
    const std::string newIp = "10.77.1.200";

    void SetUp() override {
        CliOpsFixture::SetUp();
        // When the pair cannot be made, no simulator is started.
        if (!CreatePair(pair)) {
            return;
        }
        // The single device here matches --devices 1. The survey_aps entry makes the survey span
        // several datagrams.
        nlohmann::json fleet = {{"devices",
                                 {{{"mac", station},
                                   {"ap_type", 14},
                                   {"mode_btn_status", 0},
                                   {"ip", "10.77.1.10"},
                                   {"survey_aps", kSurveyAps}}}}};
        std::ofstream(PathIn("fleet.json")) << fleet.dump();
        StartSim({"--interface", pair.InterfaceB(), "--addresses", "10.77.1.0/24", "--devices", "1", "--seed",
                  "7", "--fleet", PathIn("fleet.json"), "--answer-spread-ms", "50", "--survey-seconds",
                  "0.2"},
                 pair.ExecPrefix());
    }

    nlohmann::json Survey() {
        // Surveys for 2 s, polling every 50 ms. A failed run gives an empty array, so callers find
        // no access points.
        const auto run = Cli({"survey", station, "--seconds", "2", "--tick-ms", "50", "--format", "json"});
        EXPECT_EQ(run.rc, 0) << run.out << run.err;
        return run.rc == 0 ? nlohmann::json::parse(run.out) : nlohmann::json::array();
    }

    // The first foreign access point with a pre-shared key whose SSID is plain ASCII.
    nlohmann::json ChooseAp() {
        // SSIDs with any byte of 0x80 or above, and empty SSIDs, are skipped. Null is returned
        // when none qualifies, and callers ASSERT that the result is not null.
        for (const auto& ap : Survey()) {
            const std::string ssid = ap["ssid"];
            const bool ascii =
                std::all_of(ssid.begin(), ssid.end(), [](unsigned char c) { return c < 0x80; });
            if (IsForeignPskAp(ap) && ascii && !ssid.empty()) {
                return ap;
            }
        }
        ADD_FAILURE() << "no foreign access point with a pre-shared key in the survey";
        return {};
    }

    // `more` is appended after the fixed arguments, for example --dry-run.
    Run Bridge(const std::string& ap, const std::string& key, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"bridge",    station, "--ap",     ap,          "--key",
                                         key,         "--ip",  newIp,      "--seconds", "2",
                                         "--tick-ms", "50",    "--format", "json"};
        args.insert(args.end(), more.begin(), more.end());
        return Cli(args);
    }

    // Keeps only the station's changes with msg_type 7, which are the bridge requests.
    std::vector<nlohmann::json> BridgeRequests() {
        std::vector<nlohmann::json> requests;
        for (const auto& change : Changes(station)) {
            if (change["msg_type"] == 7) {
                requests.push_back(change);
            }
        }
        return requests;
    }
};

// The list must never rise in signal_dbm. signal_image uses three bands: -80 gives 1, -70 gives 3,
// -50 gives 5.
TEST_F(CliBridgeTest, SurveyListsEveryAccessPointStrongestFirst) {
    const auto aps = Survey();
    ASSERT_GE(aps.size(), static_cast<std::size_t>(kSurveyAps)) << aps.dump();
    for (std::size_t i = 1; i < aps.size(); ++i) {
        EXPECT_GE(aps[i - 1]["signal_dbm"].get<int>(), aps[i]["signal_dbm"].get<int>()) << i;
    }
    for (const auto& ap : aps) {
        const int dbm = ap["signal_dbm"];
        EXPECT_EQ(ap["signal_image"].get<int>(), dbm <= -75 ? 1 : dbm >= -59 ? 5 : 3) << ap.dump();
        EXPECT_FALSE(ap["security"].get<std::string>().empty());
    }
    const auto table = Cli({"survey", station, "--seconds", "2", "--tick-ms", "50"});
    ASSERT_EQ(table.rc, 0) << table.err;
    // The table form of a second survey must report the same count in its "<n> access points"
    // line.
    EXPECT_NE(table.out.find(std::to_string(aps.size()) + " access points"), std::string::npos) << table.out;
}

TEST_F(CliBridgeTest, TheRightKeyMakesAStationAtTheGivenAddress) {
    const auto ap = ChooseAp();
    ASSERT_FALSE(ap.is_null());
    const std::string apMac = ap["mac"];
    const std::string key = ForeignKey(apMac);
    const auto run = Bridge(apMac, key);
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    // The JSON output is an array with one result per station, and the first element is read.
    const auto result = nlohmann::json::parse(run.out)[0];
    EXPECT_TRUE(result["verified"].get<bool>()) << result.dump();
    EXPECT_EQ(result["answer"], "type 7: 0");
    EXPECT_EQ(result["detail"], "Bridge success: a station of " + apMac + " at " + newIp);

    const auto requests = BridgeRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The payload is hex, two characters per byte, so 328 bytes make 656 characters and byte n
    // starts at 2 * n. The AP MAC fills bytes 1 to 6, secure_mode is at byte 42, and the key
    // starts at byte 44, followed by a zero byte.
    const std::string payload = requests[0]["payload"];
    ASSERT_EQ(payload.size(), 2u * 328);
    std::string mac = apMac;
    // The colons are removed so the surveyed MAC can be compared with the 12 hex digits in the
    // payload.
    mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
    EXPECT_EQ(payload.substr(0, 2), "02"); // station
    EXPECT_EQ(payload.substr(2, 12), mac); // the access point
    char mode[3];
    std::snprintf(mode, sizeof mode, "%02x", SecureModeOf(ap["security"]));
    EXPECT_EQ(payload.substr(2 * 42, 2), mode);                  // secure_mode
    EXPECT_EQ(payload.substr(2 * 44, 2 * key.size()), Hex(key)); // the pre-shared key
    EXPECT_EQ(payload.substr(2 * 44 + 2 * key.size(), 2), "00");
    EXPECT_EQ(payload.substr(2 * 304, 10), "010a4d01c8"); // fixed address 10.77.1.200
}

TEST_F(CliBridgeTest, AWrongKeyIsReportedFailed) {
    const auto ap = ChooseAp();
    ASSERT_FALSE(ap.is_null());
    const auto run = Bridge(ap["mac"], "not-the-key");
    // A wrong key exits with 1 and answer "type 7: 1". The simulator must log exactly one "bridge
    // failed" state for the station.
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    const auto result = nlohmann::json::parse(run.out)[0];
    EXPECT_FALSE(result["verified"].get<bool>());
    EXPECT_EQ(result["answer"], "type 7: 1");
    EXPECT_EQ(result["detail"], "Bridge fail");
    Events().Refresh();
    EXPECT_EQ(Events().Count({{"event", "state"}, {"mac", station}, {"what", "bridge failed"}}), 1u);
}

TEST_F(CliBridgeTest, RefusalsUnknownAccessPointsAndDryRunsSendNoBridgeRequest) {
    const auto ap = ChooseAp();
    ASSERT_FALSE(ap.is_null());
    // "short" has 5 characters, below the 8 required, so the run exits with 5 and the key message.
    const auto shortKey = Bridge(ap["mac"], "short");
    EXPECT_EQ(shortKey.rc, 5) << shortKey.out << shortKey.err;
    EXPECT_EQ(shortKey.err, "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!\n");

    // A MAC absent from the survey exits with 1.
    const auto unknown = Bridge("06:1f:ff:ff:ff:ff", "pass-ffffff");
    EXPECT_EQ(unknown.rc, 1) << unknown.out << unknown.err;
    EXPECT_EQ(unknown.err, "cpe-cli: the access point 06:1f:ff:ff:ff:ff was not found in the survey\n");

    // The dry run prints the request it would send, with msg_type 7, 328 bytes, the chosen AP and
    // newIp.
    const auto dry = Bridge(ap["mac"], ForeignKey(ap["mac"]), {"--dry-run"});
    ASSERT_EQ(dry.rc, 0) << dry.out << dry.err;
    const auto sent = nlohmann::json::parse(dry.out);
    ASSERT_EQ(sent.size(), 1u) << dry.out;
    EXPECT_EQ(sent[0]["msg_type"], 7);
    EXPECT_EQ(sent[0]["data_len"], 328);
    EXPECT_EQ(sent[0]["fields"]["bridge_mac"], ap["mac"]);
    EXPECT_EQ(sent[0]["fields"]["ip"], newIp);
    EXPECT_EQ(sent[0]["payload"].get<std::string>().size(), 2u * 328);

    // No bridge request from the three runs above reached the station.
    EXPECT_TRUE(BridgeRequests().empty());
}

// On loopback: a device that never answers its survey, and one whose mode switch stands at the
// access-point position.
class CliSurveyLoopbackTest : public CliOpsFixture {
protected:
    const std::string silent = "02:00:00:00:03:01";
    const std::string switchAtAp = "02:00:00:00:03:02";

    // Two loopback devices: one whose survey never gets answered, and one with mode_btn_status 1.
    void SetUp() override {
        CliOpsFixture::SetUp();
        nlohmann::json fleet = {{"devices",
                                 {{{"mac", silent}, {"ap_type", 14}, {"mode_btn_status", 0}},
                                  {{"mac", switchAtAp}, {"ap_type", 14}, {"mode_btn_status", 1}}}}};
        std::ofstream(PathIn("fleet.json")) << fleet.dump();
        StartSim({"--loopback", "--devices", "2", "--seed", "7", "--fleet", PathIn("fleet.json"),
                  "--answer-spread-ms", "50", "--silent", "6"});
    }
};

TEST_F(CliSurveyLoopbackTest, ASilentSurveyFailsAndTheModeSwitchRefusesBeforeAnySurvey) {
    // A survey with no answer exits with 1 but still prints its table line, "0 access points".
    const auto survey = Cli({"survey", silent, "--loopback", "--seconds", "1", "--tick-ms", "20"});
    EXPECT_EQ(survey.rc, 1) << survey.out << survey.err;
    EXPECT_EQ(survey.err, "cpe-cli: " + silent + " did not answer the survey\n");
    EXPECT_NE(survey.out.find("0 access points"), std::string::npos) << survey.out;

    // The mode switch refuses the bridge with exit code 5, and Changes shows nothing was sent to
    // that device.
    const auto bridge = Cli({"bridge", switchAtAp, "--ap", "06:1f:00:00:00:01", "--key", "pass-000001",
                             "--loopback", "--seconds", "1", "--tick-ms", "20"});
    EXPECT_EQ(bridge.rc, 5) << bridge.out << bridge.err;
    EXPECT_EQ(bridge.err, "The Mode Switch is at AP position, please switch it to Off position to modify to "
                          "other operating mode.\n");
    EXPECT_TRUE(Changes(switchAtAp).empty());

    // A MAC outside the fleet also exits with 1.
    const auto unknown = Cli({"survey", "02:00:00:00:03:99", "--loopback", "--seconds", "1"});
    EXPECT_EQ(unknown.rc, 1) << unknown.out << unknown.err;
}

} // namespace
} // namespace cpe::e2e
