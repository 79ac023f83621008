// Reports that wait while data.mdb cannot be written.
#include "store/unsaved_reports.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

using test::DeviceMac;
using test::MakeDevice;

// Collects the held reports' MACs in the order InOrder gives them.
std::vector<std::string> Macs(const UnsavedReports& unsaved) {
    std::vector<std::string> macs;
    for (const ap_info_stu& r : unsaved.InOrder()) {
        macs.push_back(r.mac());
    }
    return macs;
}

TEST(UnsavedReportsTest, NewestReportWinsAndKeepsItsPlace) {
    UnsavedReports unsaved;
    unsaved.Keep(MakeDevice(1));
    unsaved.Keep(MakeDevice(2));
    ap_info_stu renamed = MakeDevice(1);
    renamed.set_ap_name("renamed");
    // Keeping MAC 1 again replaces its report but not its place, which stays ahead of 2.
    unsaved.Keep(renamed);
    EXPECT_EQ(Macs(unsaved), (std::vector<std::string>{DeviceMac(1), DeviceMac(2)}));
    EXPECT_EQ(unsaved.InOrder().front().ap_name(), "renamed");
}

TEST(UnsavedReportsTest, HeartbeatsOfWaitingDevicesAreKeptAndGoneDevicesForgotten) {
    UnsavedReports unsaved;
    unsaved.Keep(MakeDevice(1));
    EXPECT_TRUE(unsaved.UpdateUpTime(DeviceMac(1), "10.0.0.9", 4242));
    // Heartbeats only update devices already held.
    EXPECT_FALSE(unsaved.UpdateUpTime(DeviceMac(2), "10.0.0.9", 1));
    EXPECT_EQ(unsaved.InOrder().front().up_time(), 4242u);
    EXPECT_EQ(unsaved.InOrder().front().ip(), "10.0.0.9");
    unsaved.Forget(DeviceMac(1));
    EXPECT_TRUE(unsaved.empty());
    // Forgotten and reported again: listed once.
    unsaved.Keep(MakeDevice(3));
    unsaved.Keep(MakeDevice(1));
    unsaved.Forget(DeviceMac(3));
    // After Forget, keeping MAC 3 again puts it after 1.
    unsaved.Keep(MakeDevice(3));
    EXPECT_EQ(Macs(unsaved), (std::vector<std::string>{DeviceMac(1), DeviceMac(3)}));
}

TEST(UnsavedReportsTest, BeyondTheBoundTheOldestAreDroppedAndCounted) {
    UnsavedReports unsaved;
    const int total = static_cast<int>(UnsavedReports::kMaxReports) + 3;
    for (int n = 0; n < total; ++n) {
        unsaved.Keep(MakeDevice(n));
    }
    EXPECT_EQ(unsaved.size(), UnsavedReports::kMaxReports);
    // Keeping 3 more than kMaxReports drops the oldest three (0, 1, 2). TakeDropped reports 3 once
    // and then 0.
    EXPECT_EQ(unsaved.TakeDropped(), 3);
    EXPECT_EQ(unsaved.TakeDropped(), 0);
    EXPECT_EQ(Macs(unsaved).front(), DeviceMac(3));
    EXPECT_EQ(Macs(unsaved).back(), DeviceMac(total - 1));
}

} // namespace
} // namespace cpe
