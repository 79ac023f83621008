// A station surveys the access points around it through the link, the wizard's forms pick one
// and save, the simulator judges the bridge request: the right key makes the station "Bridge
// success", a wrong one "Bridge fail". Needs root for the veth pair (skipped otherwise).
#include "NamespacePair.h"
#include "StackFixture.h"
#include "core/CodePage.h"
#include "forms/bridge/BridgeWizardForm.h"

#include <cstdio>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

class Ticked final : public ISurveySelection {
public:
    std::string mac;
    std::string TickedApMac() const override { return mac; }
};

std::string MacText(const std::uint8_t* mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

bool IsForeignPskAp(const config_otherwl_basic& ap) {
    // Foreign access points of the simulator carry 06:1f; codes 2 to 10 are the pre-shared key modes.
    return ap.mac()[0] == 0x06 && ap.mac()[1] == 0x1f && ap.secure_mode() >= 2 && ap.secure_mode() <= 10;
}

// The simulator's documented key of a foreign access point.
std::string ForeignKey(const config_otherwl_basic& ap) {
    char key[16];
    std::snprintf(key, sizeof key, "pass-%02x%02x%02x", ap.mac()[3], ap.mac()[4], ap.mac()[5]);
    return key;
}

class BridgeE2eTest : public StackFixture {
protected:
    NamespacePair pair;
    Ticked ticked;
    RecordingMessages messages;

    void SetUp() override {
        StackFixture::SetUp();
        SetConsoleCodePage("UTF-8");
        if (!CreatePair(pair)) {
            return;
        }
        StartSim({"--interface", pair.InterfaceB(), "--addresses", "10.77.1.0/24", "--devices", "2", "--seed",
                  "11", "--survey-seconds", "0.2"},
                 pair.ExecPrefix());
        OpenStack(false);
    }
    void TearDown() override {
        StackFixture::TearDown();
        pair.Destroy();
    }

    std::vector<ap_info_stu> Stored() {
        std::vector<ap_info_stu> list;
        int pages = 0, online = 0;
        store->GetApInfoList(0, "", 100, 1, true, list, pages, online);
        return list;
    }

    ap_info_stu DiscoverStation() {
        EXPECT_TRUE(DiscoverUntil([&] { return Stored().size() == 2; }, 30s));
        return Stored().empty() ? ap_info_stu{} : Stored().front();
    }

    std::vector<config_otherwl_basic> Survey(const ap_info_stu& station) {
        pageStore->ClearOtherApInfo();
        pageLink->SendPacketMutilcast(station.ip(), KORVA_APSearchApRequest, {}, station.mac(), false);
        EXPECT_TRUE(WaitUntil([&] { return pageLink->SurveyComplete(); }, 20s));
        std::vector<config_otherwl_basic> list;
        pageStore->GetOtherApList(4, list, false);
        return list;
    }

    // Walks the wizard to Save with the access point and key; false when a page refused.
    bool Bridge(const ap_info_stu& station, const config_otherwl_basic& ap, const std::string& key) {
        const BridgeTarget target{station.ip(), station.mac(), station.ap_type()};
        BridgeWizardForm wizard({*pageLink, *pageStore, *pageStore, ticked, messages}, station, target);
        ticked.mac = MacText(ap.mac());
        wizard.SetSurveyNextEnabled(true);
        if (wizard.Next() != BridgeWizardForm::Step::kMoved) {
            return false;
        }
        wizard.security().state().key = DecodeUtf8(key);
        for (int step = 0; step < 2; ++step) {
            if (wizard.Next() != BridgeWizardForm::Step::kMoved) {
                return false;
            }
        }
        const bool saved = wizard.Next() == BridgeWizardForm::Step::kSaved;
        wizard.JoinSend();
        return saved;
    }

    int StoredStatus(const std::string& mac) {
        ap_info_stu record;
        return store->GetApInfo(mac, record) ? record.ap_status() : -1;
    }

    // Surveys the station and bridges it to the first foreign access point the wizard accepts.
    void BridgeFirstForeignAp(bool rightKey, int expectedStatus, const char* judged) {
        const ap_info_stu station = DiscoverStation();
        ASSERT_FALSE(station.mac().empty());
        const std::vector<config_otherwl_basic> heard = Survey(station);
        ASSERT_FALSE(heard.empty());
        bool saved = false;
        config_otherwl_basic chosen;
        for (const config_otherwl_basic& ap : heard) {
            if (IsForeignPskAp(ap) && Bridge(station, ap, rightKey ? ForeignKey(ap) : "not-the-key")) {
                saved = true;
                chosen = ap;
                break;
            }
            // A refused page leaves the survey table as it was; a saved wizard empties it.
        }
        ASSERT_TRUE(saved) << "no surveyed access point passed the wizard; last message: "
                           << (messages.shown.empty() ? "" : messages.shown.back());
        std::vector<config_otherwl_basic> left;
        pageStore->GetOtherApList(4, left, false);
        EXPECT_TRUE(left.empty());
        EXPECT_TRUE(WaitUntil([&] { return StoredStatus(station.mac()) == expectedStatus; }, 15s))
            << "status " << StoredStatus(station.mac());

        Events().Refresh();
        const auto requests = Events().Matching({{"dir", "rx"}, {"msg_type", 7}, {"mac", station.mac()}});
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].value("data_len", 0), 328);
        const std::string payload = requests[0].value("payload", "");
        ASSERT_EQ(payload.size(), 2u * 328);
        EXPECT_EQ(payload.substr(0, 2), "02");
        char mac[13];
        std::snprintf(mac, sizeof mac, "%02x%02x%02x%02x%02x%02x", chosen.mac()[0], chosen.mac()[1],
                      chosen.mac()[2], chosen.mac()[3], chosen.mac()[4], chosen.mac()[5]);
        EXPECT_EQ(payload.substr(2, 12), mac);
        EXPECT_EQ(payload.substr(2 * 304, 2), "01");
        const auto verdicts =
            Events().Matching({{"event", "state"}, {"mac", station.mac()}, {"what", judged}});
        ASSERT_EQ(verdicts.size(), 1u);
        if (!rightKey) {
            EXPECT_EQ(verdicts[0]["detail"].value("reason", ""), "wrong key");
        }
    }
};

TEST_F(BridgeE2eTest, TheRightKeyBridgesTheStation) {
    BridgeFirstForeignAp(true, kApBridgeSuccess, "bridged");
}

TEST_F(BridgeE2eTest, AWrongKeyFailsTheBridge) {
    BridgeFirstForeignAp(false, kApBridgeFail, "bridge failed");
}

} // namespace
} // namespace cpe::e2e
