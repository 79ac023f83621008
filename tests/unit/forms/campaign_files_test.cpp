/*
 * Checks how found devices become a campaign's list and how that list survives on disk.
 * SelectCampaignDevices turns found devices and a filter of model, MAC list and version to skip
 * into entries with a state and a reason. WriteCampaignState and ReadCampaignState store and load
 * a record as JSON, and ResumeCampaign lays a loaded record over a fresh selection. A
 * ParseCampaignState refusal must begin with the file name, the line and, where one applies, the
 * key. NextDevicesToUpgrade picks untried devices of a model not yet at a new version, up to a
 * limit.
 */
#include "forms/fleet/campaign_selection.h"
#include "forms/fleet/campaign_state_file.h"
#include "forms/fleet/next_devices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

// Which devices a campaign takes, and its state file: written, read back, resumed, and refused
// with the file, line and key when it cannot be used.
namespace cpe {
namespace {

// Four found devices: the first is of model 14 and already at V2.1, and the third is of model 7.
std::vector<FoundDevice> Found() {
    return {{"02:00:00:00:00:01", "10.0.0.1", 14, "V2.1"},
            {"02:00:00:00:00:02", "10.0.0.2", 14, "V2.0"},
            {"02:00:00:00:00:03", "10.0.0.3", 7, "V2.0"},
            {"02:00:00:00:00:04", "10.0.0.4", 14, "V2.0"}};
}

TEST(CampaignSelection, AllTakesTheModelAndSkipsTheVersion) {
    // With no MAC list the model-7 device is left out entirely, giving 3 entries. The V2.1 device
    // stays in as Skipped.
    const auto devices = SelectCampaignDevices(Found(), {14, {}, "V2.1"});
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].state, CampaignState::Skipped);
    EXPECT_EQ(devices[0].reason, "already at version V2.1");
    EXPECT_EQ(devices[1].state, CampaignState::Pending);
    EXPECT_EQ(devices[1].versionBefore, "V2.0");
    EXPECT_EQ(devices[2].mac, "02:00:00:00:00:04");
}

TEST(CampaignSelection, ListedDevicesKeepTheirOrderAndSayWhyNot) {
    // The list's order is kept and the repeated 02:00:00:00:00:04 appears once, so four MACs give
    // three entries. Listed devices that cannot run stay in with a reason.
    const auto devices = SelectCampaignDevices(
        Found(),
        {14, {"02:00:00:00:00:04", "02:00:00:00:00:03", "02:00:00:00:00:09", "02:00:00:00:00:04"}, ""});
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].state, CampaignState::Pending);
    EXPECT_EQ(devices[1].reason, "another model (type 7)");
    EXPECT_EQ(devices[2].reason, "not found");
}

class StateFileTest : public ::testing::Test {
protected:
    // The process id keeps concurrent runs apart. SetUp creates the folder and TearDown removes it
    // around each test.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("campaign-state-" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(StateFileTest, WrittenRecordReadsBackAndResumes) {
    CampaignRecord record{"fw.bin", 14, {}};
    for (const auto& [mac, state] : {std::pair{"02:00:00:00:00:01", CampaignState::Upgraded},
                                     {"02:00:00:00:00:02", CampaignState::Failed},
                                     {"02:00:00:00:00:04", CampaignState::Transferring}}) {
        CampaignDevice d;
        d.mac = mac;
        d.state = state;
        // Quotes in the reason go through writing and reading, and both must still succeed.
        d.reason = "say \"mac\"";
        d.sent = 512;
        record.devices.push_back(d);
    }
    const auto path = folder / "state.json";
    std::string why;
    ASSERT_TRUE(WriteCampaignState(path, record, why)) << why;
    const auto read = ReadCampaignState(path, why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->file, "fw.bin");
    ASSERT_EQ(read->devices.size(), 3u);
    EXPECT_EQ(read->devices[1].state, CampaignState::Failed);
    EXPECT_EQ(read->devices[2].sent, 512u);

    // Selecting model 14 with no list yields MACs 01, 02 and 04, the same order as the record.
    // Upgraded stays, Failed goes back to Pending only with retry, and Transferring always does.
    for (bool retry : {false, true}) {
        auto devices = SelectCampaignDevices(Found(), {14, {}, ""});
        ResumeCampaign(devices, *read, retry);
        EXPECT_EQ(devices[0].state, CampaignState::Upgraded);
        EXPECT_EQ(devices[1].state, retry ? CampaignState::Pending : CampaignState::Failed);
        EXPECT_EQ(devices[2].state, CampaignState::Pending) << "cut off in the middle: tried again";
    }
    EXPECT_TRUE(ReadCampaignState(folder / "none.json", why)) << "a new campaign starts without a file";
}

TEST(CampaignStateFile, UnusableFilesNameTheLineAndKey) {
    const std::string good = "{\"file\": \"fw.bin\", \"model\": 14, \"devices\": [\n"
                             "{\"mac\": \"02:00:00:00:00:01\", \"state\": \"upgraded\"},\n"
                             "{\"mac\": \"02:00:00:00:00:02\", \"state\": \"failed\"}\n]}\n";
    struct Case {
        std::string from, to, message;
    };
    const Case cases[] = {
        {"\"failed\"", "\"done\"", "s.json: line 3, key \"state\": \"done\" is not a device state"},
        {"\"failed\"", "\"fail\\ned\"", "s.json: line 3, key \"state\": \"fail\\ned\" is not a device state"},
        {"\"mac\": \"02:00:00:00:00:02\", ", "", "s.json: line 3, key \"mac\": missing"},
        {"\"model\": 14", "\"model\": \"14\"", "s.json: line 1, key \"model\": must be a type code"},
        {"\"model\": 14", "\"model\": 4294967310", "s.json: line 1, key \"model\": must be a type code"},
        {"\"model\": 14", "\"model\": -14", "s.json: line 1, key \"model\": must be a type code"},
        {"\"state\": \"upgraded\"}", "\"state\": \"upgraded\", \"sent\": -1}",
         "s.json: line 2, key \"sent\": must be a whole number of bytes"},
        {"\"devices\": [", "\"devices\": {", "s.json: line 2: not JSON"},
        {"\"state\": \"failed\"}", "\"state\": \"failed\", \"sent\": 1e999}", "s.json: line 3: not JSON"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        text.replace(text.find(c.from), c.from.size(), c.to);
        std::string why;
        EXPECT_FALSE(ParseCampaignState(text, "s.json", why)) << c.message;
        // Only the prefix is compared, so text after the expected message is allowed.
        EXPECT_EQ(why.substr(0, c.message.size()), c.message) << why;
    }
    std::string why;
    // The untouched text parses, so each refusal above comes from its one replacement.
    EXPECT_TRUE(ParseCampaignState(good, "s.json", why)) << why;
}

} // namespace
} // namespace cpe

namespace cpe {
namespace {

TEST(NextDevices, TheModelsDevicesNotAtANewVersionAndNotTriedInAddressOrder) {
    std::vector<FoundDevice> found;
    for (int i = 0; i < 15; ++i) {
        // Device i has address 10.0.1.i and a MAC ending in 10 + i. Device 5 is of model 7, and
        // every fourth device from 0 is at V3.0.
        found.push_back({"02:00:00:00:01:" + std::to_string(10 + i), "10.0.1." + std::to_string(i),
                         i == 5 ? 7 : 14, i % 4 == 0 ? "V3.0" : "V2.0"});
    }
    const auto next =
        NextDevicesToUpgrade(found, 14, {"V3.0"}, {"02:00:00:00:01:11", "02:00:00:00:01:12"}, kNextRunSize);
    std::vector<std::string> ips;
    for (const SelectionRecord& r : next) {
        ips.push_back(r.ip);
    }
    // 0, 4, 8 and 12 are at the new version, 1 and 2 were tried, 5 is of another model.
    EXPECT_EQ(ips, (std::vector<std::string>{"10.0.1.3", "10.0.1.6", "10.0.1.7", "10.0.1.9", "10.0.1.10",
                                             "10.0.1.11", "10.0.1.13", "10.0.1.14"}));
    EXPECT_EQ(NextDevicesToUpgrade(found, 14, {"V2.0"}, {}, 3).size(), 3u) << "4 of them left, at most 3";
}

} // namespace
} // namespace cpe
