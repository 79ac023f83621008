// Requests over a lossy link: cpe-sim drops a fifth of the datagrams in both directions while a
// batch of each request type goes to 50 devices the way the pages send them. Every request is
// answered within its retry budget or given up (log line, store untouched), none is sent more
// often than 1 + the retry count, and no device is listed twice.
#include "forms/requests/maintenance_requests.h"
#include "forms/requests/rename_request.h"
#include "forms/requests/switch_request.h"
#include "forms/requests/upgrade_request.h"
#include "forms/requests/wireless_payload.h"
#include "forms/rules/device_type_sets.h"
#include "link/log.h"
#include "link_fixture.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kDevices = 50;
constexpr int kRetries = 4;
constexpr int kIntervalMs = 100;
// Bounds of the waits for a condition: generous, since a loaded machine can stall the link's
// threads for seconds; a wait that holds returns at once.
constexpr auto kSettleBound = std::chrono::seconds(30);
constexpr auto kBackBound = std::chrono::seconds(60);
constexpr const char* kLoss = "0.2";

// The bridge request's payload (328 bytes), offsets from its layout table.
namespace bridge_offset {
constexpr std::size_t kWorkMode = 0;
constexpr std::size_t kBridgeMac = 1;
constexpr std::size_t kSsid = 8;
constexpr std::size_t kSsidLength = 40;
constexpr std::size_t kSecureMode = 42;
constexpr std::size_t kPskAuthType = 43;
constexpr std::size_t kPskKey = 44;
constexpr std::size_t kPskKeyLength = 108;
constexpr std::size_t kIpMode = 304;
constexpr std::size_t kIp = 305;
constexpr std::size_t kMask = 309;
} // namespace bridge_offset
constexpr std::uint8_t kStationMode = 2;
constexpr std::uint8_t kStaticAddress = 1;

void PutAddress(std::vector<std::uint8_t>& p, std::size_t at, const std::string& text) {
    in_addr a{};
    inet_pton(AF_INET, text.c_str(), &a);
    std::memcpy(p.data() + at, &a, 4); // first octet first
}

void PutText(std::vector<std::uint8_t>& p, std::size_t at, std::size_t lengthAt, const std::string& text,
             std::size_t width) {
    const std::size_t n = std::min(text.size(), width);
    std::memcpy(p.data() + at, text.data(), n);
    p[lengthAt] = static_cast<std::uint8_t>(n);
}

// A station joining `ap` with its network name and key, keeping its own address.
std::vector<std::uint8_t> BridgePayload(const ap_info_stu& station, const ap_info_stu& ap) {
    namespace o = bridge_offset;
    std::vector<std::uint8_t> p(kBridgeSetPayload);
    p[o::kWorkMode] = kStationMode;
    MacArg mac = MacArg::Text(ap.ssid_mac());
    std::copy(mac.bytes.begin(), mac.bytes.end(), p.begin() + o::kBridgeMac);
    PutText(p, o::kSsid, o::kSsidLength, ap.ssid(), 32);
    p[o::kSecureMode] = ap.secure_mode();
    p[o::kPskAuthType] = ap.wpapsk_auth_type();
    PutText(p, o::kPskKey, o::kPskKeyLength, ap.wpapsk_key_value(), 64);
    p[o::kIpMode] = kStaticAddress;
    PutAddress(p, o::kIp, station.ip());
    PutAddress(p, o::kMask, station.ip_mask());
    return p;
}

class LossyLinkTest : public LinkFixture {
protected:
    std::vector<ap_info_stu> records;
    std::vector<SelectionRecord> selection;

    // The link's own retransmission thread, on a short interval so the test runs in seconds.
    DeviceStackOptions LinkStackOptions() const override {
        DeviceStackOptions options = StackOptions();
        options.retransmissionMax = kRetries;
        options.retransmissionIntervalMs = kIntervalMs;
        return options;
    }
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(OpenLog(Folder()));
    }
    void TearDown() override {
        CloseStack();
        CloseLogForTests();
        LinkFixture::TearDown();
    }

    // Discovery passes until every device is stored: a lost answer or report is asked again.
    void DiscoverThroughLoss() {
        DiscoverUntil([&] { return StoredCount() == fleet.size(); }, 30s);
        ASSERT_EQ(StoredCount(), fleet.size());
        for (int i = 0; i < kDevices; ++i) {
            ap_info_stu r;
            ASSERT_TRUE(store->GetApInfo(Mac(i), r));
            records.push_back(r);
            selection.push_back({r.ip(), r.mac(), r.ap_type()});
        }
    }

    // Every request has been answered or given up: the list is empty one pass after a last send.
    void Settle() {
        ASSERT_TRUE(WaitUntil([&] { return link->retransmission_size() == 0; }, kSettleBound))
            << link->retransmission_size() << " requests still waiting";
    }

    std::map<std::string, int> Statuses() {
        std::map<std::string, int> out;
        for (int i = 0; i < kDevices; ++i) {
            out[Mac(i)] = Status(Mac(i));
        }
        return out;
    }

    // The devices whose answer of this type left the simulator (not lost), with the result byte
    // of the last one.
    std::map<std::string, int> AnswersDelivered(int type) {
        Events().Refresh();
        std::map<std::string, int> out;
        for (const auto& e : Events().Matching({{"dir", "tx"}, {"msg_type", type}, {"port", kPortConfig}})) {
            const std::string payload = e.value("payload", "");
            out[e["mac"]] = payload.size() >= 2 ? std::stoi(payload.substr(0, 2), nullptr, 16) : 0;
        }
        return out;
    }

    // Requests of this type by the multicast route, per device, as the simulator received them.
    std::map<std::string, std::size_t> Arrivals(int type) {
        Events().Refresh();
        std::map<std::string, std::size_t> out;
        for (const auto& e : Events().Matching({{"dir", "rx"}, {"msg_type", type}, {"dest_flag", 1}})) {
            ++out[e["mac"]];
        }
        return out;
    }

    std::size_t LogLines(const std::string& text) {
        std::ifstream in(LogFilePath());
        std::string line;
        std::size_t n = 0;
        while (std::getline(in, line)) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    // No MAC twice in the store's list or in the managed table.
    void ExpectEveryDeviceOnce() {
        std::vector<ap_info_stu> page;
        int pages = 0, online = 0;
        ASSERT_TRUE(store->GetApInfoList(0, "", 100, 1, true, page, pages, online));
        std::set<std::string> listed;
        for (const auto& r : page) {
            EXPECT_TRUE(listed.insert(r.mac()).second) << r.mac() << " listed twice";
        }
        EXPECT_EQ(listed.size(), static_cast<std::size_t>(kDevices));
        std::set<std::string> managed;
        for (const auto& e : link->managed().Snapshot()) {
            EXPECT_TRUE(managed.insert(e.mac).second) << e.mac << " managed twice";
        }
    }
};

struct Figures {
    std::string name;
    int type = 0;
    RequestTally tally;
    std::size_t arrived = 0, delivered = 0;
};

TEST_F(LossyLinkTest, EveryRequestOfABatchIsAnsweredOrGivenUpWithinItsBudget) {
    StartFleet(kDevices, {"--loss", kLoss, "--tftp-port", "6969"});
    DiscoverThroughLoss();
    ExpectEveryDeviceOnce();

    struct Batch {
        const char* name;
        int type;
        std::function<void()> send;
        // What the store shows afterwards, per device: the answer's effect or the status it had.
        std::function<int(int before, int result)> status;
    };
    auto keep = [](int before, int) { return before; };
    const Batch batches[] = {
        {"configuration", KORVA_APWirelessSetRequest,
         [&] {
             for (const auto& r : records) {
                 WirelessPayload block = WirelessBlockOf(r);
                 std::vector<std::uint8_t> payload(block.begin(), block.end());
                 if (InWirelessExtensionSet(r.ap_type())) {
                     payload.resize(kWirelessPayloadLong);
                 }
                 pageLink->SendPacketMutilcast(r.ip(), KORVA_APWirelessSetRequest, payload, r.mac(), true);
             }
         },
         keep},
        {"rename", KORVA_APNameSetRequest,
         [&] {
             for (int i = 0; i < kDevices; ++i) {
                 SendRename(*pageLink, records[i].ip(), records[i].mac(), "lossy-" + std::to_string(i));
             }
         },
         keep},
        {"transparent bridge switch", KORVA_APTransparentBridgeRequest,
         [&] {
             SendSwitchRequests(*pageLink, SwitchKind::TransparentBridge, selection,
                                BuildSwitchPayload(SwitchKind::TransparentBridge, true));
         },
         keep},
        {"AIRSLOT switch", KORVA_APTdMaenRequest,
         [&] {
             SendSwitchRequests(*pageLink, SwitchKind::Airslot, selection,
                                BuildSwitchPayload(SwitchKind::Airslot, true));
         },
         keep},
        {"bridge", KORVA_APBridgeSetRequest,
         [&] {
             for (int i = 0; i < kDevices; ++i) {
                 auto payload = BridgePayload(records[i], records[(i + 1) % kDevices]);
                 link->SendPacketMutilcast(records[i].ip(), KORVA_APBridgeSetRequest, payload.data(),
                                           static_cast<int>(payload.size()), MacArg::Text(records[i].mac()),
                                           true);
             }
         },
         [](int, int result) { return result == 0 ? kApBridgeSuccess : kApBridgeFail; }},
        {"reboot", KORVA_APRebootRequest,
         [&] { SendMaintenanceRequests(*pageLink, *pageStore, selection, KORVA_APRebootRequest, {}, 0ms); },
         [](int before, int result) { return result == 0 ? kApRestarting : before; }},
        {"upgrade", KORVA_APUpgradeRequest,
         [&] {
             const UpgradePayload payload = BuildUpgradePayload("fw.bin", 4096);
             for (const auto& device : selection) {
                 pageStore->ResetApUpgradeFail(device.mac);
                 pageLink->SendPacketMutilcast(device.ip, KORVA_APUpgradeRequest, payload, device.mac, true);
             }
         },
         nullptr}, // the upgrade reports that follow change the status on their own
    };

    std::vector<Figures> figures;
    for (const Batch& batch : batches) {
        SCOPED_TRACE(batch.name);
        if (batch.type == KORVA_APUpgradeRequest) {
            // A device that took the reboot answers nothing until it is back.
            ASSERT_TRUE(Events().WaitFor(
                [](const std::vector<nlohmann::json>& all) {
                    std::size_t down = 0, back = 0;
                    for (const auto& e : all) {
                        down += e.value("what", "") == "rebooting" ? 1 : 0;
                        back += e.value("what", "") == "back" ? 1 : 0;
                    }
                    return down == back;
                },
                kBackBound));
        }
        const std::map<std::string, int> before = Statuses();
        const RequestTally start = link->request_tallies()[batch.type];
        batch.send();
        Settle();
        const std::map<std::string, int> delivered = AnswersDelivered(batch.type);
        const std::map<std::string, std::size_t> arrivals = Arrivals(batch.type);

        Figures f{batch.name, batch.type, link->request_tallies()[batch.type]};
        f.tally.sent -= start.sent;
        f.tally.resent -= start.resent;
        f.tally.answered -= start.answered;
        f.tally.givenUp -= start.givenUp;
        for (const auto& [mac, n] : arrivals) {
            f.arrived += n;
            EXPECT_LE(n, static_cast<std::size_t>(1 + kRetries)) << mac;
        }
        f.delivered = delivered.size();
        figures.push_back(f);

        EXPECT_EQ(f.tally.sent, static_cast<std::uint64_t>(kDevices));
        EXPECT_EQ(arrivals.size(), static_cast<std::size_t>(kDevices));
        EXPECT_EQ(f.tally.answered + f.tally.givenUp, f.tally.sent);
        EXPECT_LE(f.tally.resent, f.tally.sent * kRetries);
        // Every copy the console sent reached the simulator's socket (the loss is drawn there).
        EXPECT_EQ(f.arrived, f.tally.sent + f.tally.resent);
        // Answered only when an answer got through. On a loaded machine an answer can reach the
        // console after its last wait ran out: that request counts as given up, never as lost.
        EXPECT_LE(f.tally.answered, f.delivered);
        EXPECT_LE(f.delivered - f.tally.answered, f.tally.givenUp);
        if (batch.status) {
            for (int i = 0; i < kDevices; ++i) {
                auto answer = delivered.find(Mac(i));
                int expected = answer == delivered.end() ? before.at(Mac(i))
                                                         : batch.status(before.at(Mac(i)), answer->second);
                EXPECT_EQ(Status(Mac(i)), expected) << Mac(i);
            }
        }
    }

    // The log shows every request given up, whatever its type (report requests included).
    std::uint64_t givenUp = 0;
    for (const RequestTally& t : link->request_tallies()) {
        givenUp += t.givenUp;
    }
    EXPECT_EQ(LogLines("Retransmission times exceeded:"), givenUp);

    // Devices answer discovery again after their reboots: still one row and one entry each.
    for (int pass = 0; pass < 3; ++pass) {
        link->SendDiscover();
        ASSERT_TRUE(AwaitEarlierRequests(0));
    }
    ExpectEveryDeviceOnce();

    StopSim();
    Events().Refresh();
    auto stats = Events().Matching({{"event", "stats"}});
    ASSERT_FALSE(stats.empty());
    for (const Figures& f : figures) {
        const auto& count = stats.back()["requests"][std::to_string(f.type)];
        EXPECT_EQ(count.value("arrived", 0u), f.arrived) << f.name;
        std::printf("%-26s type %2d: sent %3llu, retransmissions %3llu, answered %3llu, given up %2llu; "
                    "arrived at the devices %3zu (lost there %3u)\n",
                    f.name.c_str(), f.type, static_cast<unsigned long long>(f.tally.sent),
                    static_cast<unsigned long long>(f.tally.resent),
                    static_cast<unsigned long long>(f.tally.answered),
                    static_cast<unsigned long long>(f.tally.givenUp), f.arrived, count.value("lost", 0u));
    }
}

} // namespace
} // namespace cpe::e2e
