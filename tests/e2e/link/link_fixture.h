#pragma once

#include "StackFixture.h"
#include "link/AcTransmitManage.h"
#include "store/CSqlManagement.h"

#include <algorithm>
#include <fstream>

namespace cpe::e2e {

// The device stack in loopback mode (store in the test's folder) against a cpe-sim fleet on
// 127.1.x.y.
class LinkFixture : public StackFixture {
protected:
    nlohmann::json fleet;

    void SetUp() override {
        StackFixture::SetUp();
        OpenStack(LinkStackOptions());
    }

    // Timer passes driven by the tests; a test of the link's own timers says otherwise.
    virtual DeviceStackOptions LinkStackOptions() const {
        DeviceStackOptions options = StackOptions();
        options.link.timerThreads = false;
        return options;
    }

    // A fleet of `devices` with fast heartbeats and short device delays; extra arguments follow.
    void StartFleet(int devices, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--loopback",
                                         "--devices",
                                         std::to_string(devices),
                                         "--seed",
                                         "11",
                                         "--heartbeat-seconds",
                                         "0.2",
                                         "--time-scale",
                                         "0.02",
                                         "--answer-spread-ms",
                                         "20",
                                         "--quiet",
                                         "--dump-fleet",
                                         PathIn("fleet.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        StartSim(args);
        std::ifstream in(PathIn("fleet.json"));
        fleet = nlohmann::json::parse(in)["devices"];
    }

    std::string Mac(int i) const { return fleet[i]["mac"]; }
    std::string Ip(int i) const { return fleet[i]["ip"]; }

    // One discovery pass, then until every device of the fleet has reported.
    void DiscoverAll() {
        link->SendDiscover();
        ASSERT_TRUE(WaitUntil([&] { return StoredCount() == fleet.size(); })) << StoredCount();
    }

    // Datagrams the simulator received of this type for this device.
    std::size_t Received(int msgType, const std::string& mac) {
        Events().Refresh();
        return Events().Count({{"dir", "rx"}, {"msg_type", msgType}, {"mac", mac}});
    }
    // Requests to the device by the multicast route (dest_flag 1).
    std::size_t ReceivedByRoute(int msgType, const std::string& mac) {
        Events().Refresh();
        return Events().Count({{"dir", "rx"}, {"msg_type", msgType}, {"mac", mac}, {"dest_flag", 1}});
    }
    std::size_t Sent(int msgType, const std::string& mac) {
        Events().Refresh();
        return Events().Count({{"dir", "tx"}, {"msg_type", msgType}, {"mac", mac}});
    }

    int Status(const std::string& mac) { return store->GetApStatus(mac); }

    // Lives of the device's managed entry; -1 when it has none.
    int Lives(const std::string& mac) const {
        for (const ManagedAp& e : link->managed().Snapshot()) {
            if (e.mac == mac) {
                return e.lives;
            }
        }
        return -1;
    }

    // Waits until a heartbeat has refilled every listed device's lives since the last check.
    bool AwaitHeartbeats(const std::vector<std::string>& macs) {
        return WaitUntil([&] {
            return std::all_of(macs.begin(), macs.end(),
                               [&](const auto& m) { return Lives(m) == kApFullLives; });
        });
    }

    // Every request the console sent to the device before this call has reached the simulator:
    // a discovery request sent after them on the same socket is logged after them.
    bool AwaitEarlierRequests(int device) {
        std::size_t marks = ReceivedByRoute(KORVA_APDiscoverRequest, Mac(device));
        return link->SendPacketMutilcast(Ip(device), KORVA_APDiscoverRequest, nullptr, 0,
                                         MacArg::Text(Mac(device)), false) &&
               WaitUntil([&] { return ReceivedByRoute(KORVA_APDiscoverRequest, Mac(device)) > marks; });
    }
};

} // namespace cpe::e2e
