/*
 * Drives CampaignScheduler by hand. Next hands back the indices of devices to start within the
 * window, and each event call moves one device's state. A device goes from Transferring to
 * Installing on a finished transfer, then to Returning on a success report, and ends Upgraded when
 * OnReturned sees a new version. A failure report, a time-out counted in Tick calls, or the same
 * version makes it Failed. Failures, a failed canary or Interrupt stop new starts, and Finished
 * stays false while a started device is still out.
 */
#include "forms/fleet/CampaignScheduler.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

// The campaign's window, canary, failure limit and time-outs, driven by ticks and fed reports as
// the devices would send them.
namespace cpe {
namespace {

// Report codes the scheduler treats as a success and a failure.
constexpr int kSuccess = 2;
constexpr int kFailed = 1;

std::vector<CampaignDevice> Devices(int count) {
    std::vector<CampaignDevice> devices;
    for (int i = 0; i < count; ++i) {
        CampaignDevice d;
        d.mac = "02:00:00:00:00:" + std::to_string(10 + i);
        d.ip = "10.0.0." + std::to_string(10 + i);
        d.versionBefore = "V1.0." + std::to_string(i);
        devices.push_back(d);
    }
    return devices;
}

// Runs a device from its request to its return with a new version.
void Complete(CampaignScheduler& s, std::size_t i) {
    s.OnTransfer(i, {100, 100, true, false});
    s.OnReport(i, 0);
    s.OnReport(i, kSuccess);
    // The returned version differs from versionBefore by the -new suffix, so the device ends
    // Upgraded.
    s.OnReturned(i, s.devices()[i].versionBefore + "-new");
}

CampaignLimits Limits(int parallel, int canary, int maxFailures = 3) {
    CampaignLimits l;
    l.parallel = parallel;
    l.canary = canary;
    l.maxFailures = maxFailures;
    return l;
}

TEST(CampaignScheduler, SlidingWindowStartsTheNextDeviceAsSoonAsOneIsBack) {
    // With 25 devices and a window of 10, the first Next starts indices 0 to 9 and a second gives
    // nothing. Once device 3 is back, only index 10 starts.
    CampaignScheduler s(Devices(25), Limits(10, 0));
    EXPECT_EQ(s.Next().size(), 10u);
    EXPECT_TRUE(s.Next().empty());
    Complete(s, 3);
    EXPECT_EQ(s.devices()[3].state, CampaignState::Upgraded);
    const auto next = s.Next();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0], 10u);
    // A transfer that ended only moves the device to installing; it still holds its place.
    s.OnTransfer(0, {100, 100, true, false});
    EXPECT_EQ(s.devices()[0].state, CampaignState::Installing);
    EXPECT_TRUE(s.Next().empty());
    int maxRunning = 0;
    // Each round completes the lowest running device and refills the window. The 100-round cap
    // ends the loop if the scheduler never finishes, and maxRunning checks that the window is
    // never exceeded.
    for (int round = 0; round < 100 && !s.Finished(); ++round) {
        for (std::size_t i = 0; i < s.devices().size(); ++i) {
            if (IsRunning(s.devices()[i].state)) {
                Complete(s, i);
                break;
            }
        }
        s.Next();
        maxRunning = std::max(maxRunning, s.running());
    }
    EXPECT_TRUE(s.Finished());
    EXPECT_LE(maxRunning, 10);
    EXPECT_EQ(s.counts().upgraded, 25);
    EXPECT_EQ(s.stop(), CampaignStop::None);
}

TEST(CampaignScheduler, LockStepWaitsForTheWholeBatch) {
    CampaignLimits l = Limits(10, 0);
    l.lockStep = true;
    // In lock step the next batch waits for all ten: nine back still starts nothing, and the tenth
    // lets the remaining five start.
    CampaignScheduler s(Devices(15), l);
    EXPECT_EQ(s.Next().size(), 10u);
    for (std::size_t i = 0; i < 9; ++i) {
        Complete(s, i);
    }
    EXPECT_TRUE(s.Next().empty());
    Complete(s, 9);
    EXPECT_EQ(s.Next().size(), 5u);
}

TEST(CampaignScheduler, CanaryGoesAloneAndAFailedCanaryStopsEverything) {
    CampaignScheduler s(Devices(20), Limits(10, 2));
    // The two canary devices start alone although the window is 10.
    EXPECT_EQ(s.Next(), (std::vector<std::size_t>{0, 1}));
    Complete(s, 0);
    EXPECT_TRUE(s.Next().empty()) << "the second canary device is still out";
    // One failed canary finishes the campaign at once and leaves the other 18 devices not started.
    s.OnReport(1, kFailed);
    EXPECT_TRUE(s.Next().empty());
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(s.stop(), CampaignStop::CanaryFailed);
    EXPECT_EQ(s.counts().notStarted, 18);
    EXPECT_EQ(s.devices()[1].reason, "the device reported a failed upgrade");
}

TEST(CampaignScheduler, PassedCanaryOpensTheWindow) {
    CampaignScheduler s(Devices(20), Limits(10, 1));
    EXPECT_EQ(s.Next().size(), 1u);
    Complete(s, 0);
    EXPECT_EQ(s.Next().size(), 10u);
}

TEST(CampaignScheduler, MaxFailuresStopsNewStartsAndLetsRunningOnesFinish) {
    // Window 5, at most 3 failures. The first two failures free two places, so devices 5 and 6
    // start. The third failure stops new starts while 3 to 6 run on, ending at 3 failed, 4
    // upgraded and 23 of 30 not started.
    CampaignScheduler s(Devices(30), Limits(5, 0, 3));
    s.Next();
    s.OnReport(0, kFailed);
    s.OnReport(1, kFailed);
    EXPECT_EQ(s.Next().size(), 2u);
    s.OnReport(2, kFailed);
    EXPECT_TRUE(s.Next().empty());
    EXPECT_EQ(s.stop(), CampaignStop::TooManyFailures);
    EXPECT_FALSE(s.Finished()) << "devices 3 to 6 are still out";
    for (std::size_t i : {3u, 4u, 5u, 6u}) {
        Complete(s, i);
    }
    EXPECT_TRUE(s.Finished());
    const CampaignCounts c = s.counts();
    EXPECT_EQ(c.failed, 3);
    EXPECT_EQ(c.upgraded, 4);
    EXPECT_EQ(c.notStarted, 23);
}

TEST(CampaignScheduler, EachDeviceHasItsOwnTimeOuts) {
    CampaignScheduler s(Devices(3), Limits(3, 0));
    s.Next();
    s.OnReport(1, kSuccess); // device 1 reports at once and starts its return time-out
    // Each Tick counts as one second in the messages below. Device 0 fails on the 120th tick with
    // no report. Device 1 reported before any tick and fails on the 130th. Device 2 reported at
    // tick 119 and is only 11 ticks into its own wait.
    for (int t = 0; t < 119; ++t) {
        s.Tick();
    }
    EXPECT_EQ(s.devices()[0].state, CampaignState::Transferring);
    s.OnReport(2, kSuccess);
    s.Tick();
    EXPECT_EQ(s.devices()[0].state, CampaignState::Failed);
    EXPECT_EQ(s.devices()[0].reason, "no result reported within 120 s");
    EXPECT_EQ(s.devices()[1].state, CampaignState::Returning);
    for (int t = 0; t < 10; ++t) {
        s.Tick();
    }
    EXPECT_EQ(s.devices()[1].state, CampaignState::Failed);
    EXPECT_EQ(s.devices()[1].reason, "not back with a new version within 130 s");
    EXPECT_EQ(s.devices()[2].state, CampaignState::Returning) << "a later device keeps its own clock";
    // Coming back with versionBefore is a failure even within the time.
    s.OnReturned(2, s.devices()[2].versionBefore);
    EXPECT_EQ(s.devices()[2].state, CampaignState::Failed);
    EXPECT_EQ(s.devices()[2].reason, "came back with the same version V1.0.2");
}

TEST(CampaignScheduler, InterruptStartsNothingNewAndWaitsForTheRunning) {
    CampaignScheduler s(Devices(12), Limits(4, 0));
    s.Next();
    // After Interrupt nothing starts, but Finished waits for the four running devices, and the
    // other 8 stay not started.
    s.Interrupt();
    EXPECT_TRUE(s.Next().empty());
    EXPECT_FALSE(s.Finished());
    for (std::size_t i = 0; i < 4; ++i) {
        Complete(s, i);
    }
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(s.stop(), CampaignStop::Interrupted);
    EXPECT_EQ(s.counts().notStarted, 8);
}

TEST(CampaignScheduler, RestartAfterTheWholeFileTellsTheResultWhoseReportWasLost) {
    CampaignScheduler s(Devices(3), Limits(3, 0));
    s.Next();
    s.OnRestarted(0, "V9"); // still fetching: a restart says nothing yet
    EXPECT_EQ(s.devices()[0].state, CampaignState::Transferring);
    for (std::size_t i = 0; i < 3; ++i) {
        s.OnTransfer(i, {100, 100, true, false});
    }
    // Once the whole file is transferred, a restart stands for the lost report. A new version
    // upgrades the device and records the version, and the same version fails it.
    s.OnRestarted(0, "V9");
    EXPECT_EQ(s.devices()[0].state, CampaignState::Upgraded);
    EXPECT_EQ(s.devices()[0].version, "V9");
    s.OnRestarted(1, s.devices()[1].versionBefore);
    EXPECT_EQ(s.devices()[1].state, CampaignState::Failed);
    EXPECT_EQ(s.devices()[1].reason, "came back with the same version V1.0.1");
    s.OnReport(2, kSuccess);
    s.OnRestarted(2, "V9"); // reported: its return is OnReturned's
    EXPECT_EQ(s.devices()[2].state, CampaignState::Returning);
}

TEST(CampaignScheduler, LateOrStrayReportsChangeNothing) {
    CampaignScheduler s(Devices(2), Limits(1, 0));
    s.OnReport(1, kSuccess); // not started
    s.OnReturned(1, "x");
    EXPECT_EQ(s.devices()[1].state, CampaignState::Pending);
    s.Next();
    s.OnReport(0, kFailed);
    s.OnReport(0, kSuccess); // a repeat after the failure
    EXPECT_EQ(s.devices()[0].state, CampaignState::Failed);
    // An unknown MAC gives the device count, 2 here, as IndexOf's not-found value.
    EXPECT_EQ(s.IndexOf("nope"), 2u);
}

} // namespace
} // namespace cpe
