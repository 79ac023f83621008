// The generated fleet is varied and every device's report agrees with itself and its peers.
#include "device_catalogue.h"
#include "device_layout.h"
#include "fleet_gen.h"
#include "fleet_json.h"
#include "radio_tables.h"
#include "survey.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace cpe::sim {
namespace {

namespace r = layout::rep;

// The tests share one fleet of generated devices. It is built once for the suite from seed 7 and a
// plan of 1000 loopback addresses, and any test that changes devices works on a copy.
class GeneratedFleet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AddressPlan plan;
        for (Ipv4 a = 0x7F010002; plan.addresses.size() < 1000; ++a) {
            if ((a & 0xFF) != 0 && (a & 0xFF) != 255) {
                plan.addresses.push_back(a);
            }
        }
        plan.gateway = 0x7F010001;
        // Raw static pointers keep the fleet and plan alive across all tests of the suite;
        // TearDownTestSuite frees both.
        fleet_ = new std::vector<SimDevice>(GenerateFleet(7, plan));
        plan_ = new AddressPlan(plan);
    }
    static void TearDownTestSuite() {
        delete fleet_;
        delete plan_;
    }
    // Reads the text field at off whose stored length is the byte at len, with width as the
    // field's size.
    static std::string Txt(const SimDevice& d, std::size_t off, std::size_t width, std::size_t len) {
        return GetText(d.block, off, width, len);
    }
    static std::vector<SimDevice>* fleet_;
    static AddressPlan* plan_;
};
std::vector<SimDevice>* GeneratedFleet::fleet_ = nullptr;
AddressPlan* GeneratedFleet::plan_ = nullptr;

TEST_F(GeneratedFleet, CoversTheCatalogueAndEveryMode) {
    std::set<std::uint16_t> types;
    std::set<int> workModes, secure, bands, surveyCodes, buttons;
    std::set<std::string> macs;
    // Each flag records that at least one device shows that case, and the check below requires all
    // of them.
    bool noEntry = false, withEntry = false, vlan = false, schedule = false, chinese = false, exact32 = false;
    for (const SimDevice& d : *fleet_) {
        types.insert(d.apType);
        workModes.insert(d.block[r::kWorkMode]);
        secure.insert(d.block[r::kSecureMode]);
        bands.insert(d.block[r::kRfType]);
        buttons.insert(d.block[r::kModeBtn]);
        macs.insert(MacText(d.mac));
        (CountryEntryForCode(d.block[r::kCountryCode]) < 0 ? noEntry : withEntry) = true;
        vlan |= d.block[r::kVlanEn] != 0;
        schedule |= d.block[r::kRestartEn] != 0;
        const std::string name = Txt(d, r::kName, 32, r::kNameLen);
        // A byte with its top bit set belongs to a multi-byte UTF-8 character, so this catches
        // names that are not plain ASCII.
        chinese |= std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
        // A name of exactly 32 bytes fills its field completely.
        exact32 |= name.size() == 32;
    }
    // Every model code in the catalogue appears at least once.
    EXPECT_EQ(types.size(), ModelCodes().size());
    EXPECT_EQ(workModes, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(secure, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bands, (std::set<int>{0, 1}));
    EXPECT_GE(buttons.size(), 2u);
    // Each device has its own MAC.
    EXPECT_EQ(macs.size(), fleet_->size());
    EXPECT_TRUE(noEntry && withEntry && vlan && schedule && chinese && exact32);
    // Device 0's survey only adds its security codes. Devices 1 to 39 also have every heard signal
    // checked to lie between -90 and -30.
    for (const Neighbour& n : Neighbours(*fleet_, 0, 7, 0)) {
        surveyCodes.insert(n.entry.secure);
    }
    for (std::size_t i = 1; i < 40; ++i) {
        for (const Neighbour& n : Neighbours(*fleet_, i, 7, 0)) {
            surveyCodes.insert(n.entry.secure);
            EXPECT_GE(n.entry.signal, -90);
            EXPECT_LE(n.entry.signal, -30);
        }
    }
    // Together these surveys must show 11 distinct security codes.
    EXPECT_EQ(surveyCodes.size(), 11u);
}

TEST_F(GeneratedFleet, EveryReportIsConsistent) {
    for (const SimDevice& d : *fleet_) {
        const auto& b = d.block;
        SCOPED_TRACE(MacText(d.mac) + " type " + std::to_string(d.apType));
        EXPECT_EQ(GetIp(b, r::kIp), d.address);
        EXPECT_TRUE(IsUtf8(Txt(d, r::kName, 32, r::kNameLen)));
        EXPECT_TRUE(IsUtf8(Txt(d, r::kSsid, 32, r::kSsidLen)));
        EXPECT_GT(b[r::kNameLen], 0);
        EXPECT_LE(b[r::kNameLen], 32);
        EXPECT_GE(b[r::kTxPower], b[r::kTxPowerMin]);
        EXPECT_LE(b[r::kTxPower], b[r::kTxPowerMax]);
        // Models tied to one band must report the matching radio type, while kEither models may
        // report either.
        if (BandOfModel(d.apType) != ModelBand::kEither) {
            EXPECT_EQ(b[r::kRfType] != 0, BandOfModel(d.apType) == ModelBand::k5GHz);
        }
        const std::uint8_t mode = b[r::kSecureMode];
        // Models in the restricted set use only mode 0 or modes 2 to 4.
        if (InRestrictedSet(d.apType)) {
            EXPECT_TRUE(mode == 0 || (mode >= 2 && mode <= 4)) << int(mode);
        }
        if (mode >= 2 && mode <= 4) {
            const std::size_t len = b[r::kWpapskKeyLen];
            // A pre-shared key is 8 to 63 characters long, or 64 on models outside the minimal
            // set.
            EXPECT_TRUE((len >= 8 && len <= 63) || (len == 64 && !InMinimalSet(d.apType))) << len;
        }
        if (mode == 1) {
            // The WEP key index counts from 1: index 1 reads the slot at kWepKeys, and index 2
            // reads the slot one stride further on.
            const std::size_t at = r::kWepKeys + (b[r::kWepKeyIndex] - 1u) * r::kWepKeyStride;
            const std::size_t len = b[at + r::kWepKeyLen];
            // A slot whose first byte is 1 must hold 10 or 26 characters, and any other slot 5 or
            // 13.
            EXPECT_TRUE(b[at] == 1 ? (len == 10 || len == 26) : (len == 5 || len == 13)) << len;
        }
        // Channel 0 is not checked. Any other channel must be one that the country, model, band,
        // bandwidth and DFS setting allow.
        if (b[r::kChannel] != 0) {
            const auto allowed = AllowedChannels(CountryEntryForCode(b[r::kCountryCode]), d.apType,
                                                 b[r::kRfType] != 0, b[r::kBandwidth], b[r::kWlDfs] != 0);
            EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(), [&](const ChannelChoice& c) {
                return c.channel == b[r::kChannel];
            })) << int(b[r::kChannel]);
        }
        if (!HasAirslot(d.apType)) {
            EXPECT_EQ(b[r::kTdmaEn], 0);
        }
        // The restart type must have its low bit clear, and the restart time, read little-endian,
        // must be below 1440.
        if ((b[r::kRestartType] & 1) != 0 || GetLe16(b, r::kRestartTime) >= 1440) {
            ADD_FAILURE() << "schedule out of range";
        }
    }
}

TEST_F(GeneratedFleet, StationsPointAtAccessPointsOfTheFleet) {
    // Keyed by each device's SSID MAC as text so that a station's bridge MAC can be looked up; if
    // a key repeats, the later device wins.
    std::map<std::string, const SimDevice*> bySsidMac;
    for (const SimDevice& d : *fleet_) {
        bySsidMac[MacText(GetMac(d.block, r::kSsidMac))] = &d;
    }
    int bridged = 0;
    for (const SimDevice& st : *fleet_) {
        const Mac peer = GetMac(st.block, r::kBridgeMac);
        // Only work-mode-2 devices with a non-zero bridge MAC are checked. Each such peer must be
        // a fleet device in mode 1, and the station must copy its SSID, channel and security mode.
        if (st.block[r::kWorkMode] != 2 || peer == Mac{}) {
            continue;
        }
        ++bridged;
        const auto it = bySsidMac.find(MacText(peer));
        ASSERT_NE(it, bySsidMac.end());
        const SimDevice& ap = *it->second;
        EXPECT_EQ(ap.block[r::kWorkMode], 1);
        EXPECT_EQ(Txt(st, r::kBridgeSsid, 32, r::kBridgeSsidLen), Txt(ap, r::kSsid, 32, r::kSsidLen));
        EXPECT_EQ(st.block[r::kBridgeChannel], ap.block[r::kChannel]);
        EXPECT_EQ(st.block[r::kSecureMode], ap.block[r::kSecureMode]);
    }
    // More than 20 such stations are required, so the loop cannot pass by checking nothing.
    EXPECT_GT(bridged, 20);
}

// A silenced or restarting access point drops out of the surveys only until its time is over.
TEST_F(GeneratedFleet, AnAccessPointIsHeardAgainOnceItsSilenceEnds) {
    // A copy, because offlineUntil is changed here and the shared fleet must stay as generated.
    std::vector<SimDevice> fleet = *fleet_;
    const auto heard = Neighbours(fleet, 0, 7, 0);
    // The first neighbour with a non-negative fleetIndex is a fleet device, not a foreign access
    // point.
    const auto own =
        std::find_if(heard.begin(), heard.end(), [](const Neighbour& n) { return n.fleetIndex >= 0; });
    ASSERT_NE(own, heard.end());
    const auto index = static_cast<std::size_t>(own->fleetIndex);
    // The device is silenced until time 5: at time 1 it is missing from device 0's survey, and at
    // time 10 it is heard again.
    fleet[index].offlineUntil = 5;
    // The lambda runs while heard is still alive, so own remains a valid iterator inside it.
    const auto hears = [&](double now) {
        const auto list = Neighbours(fleet, 0, 7, now);
        return std::any_of(list.begin(), list.end(),
                           [&](const Neighbour& n) { return n.fleetIndex == own->fleetIndex; });
    };
    EXPECT_FALSE(hears(1));
    EXPECT_TRUE(hears(10));
}

TEST_F(GeneratedFleet, SameSeedSameFleetAndTheFileRoundTrips) {
    // The same seed gives device 123 the same block, and seed 8 gives it a different one.
    EXPECT_EQ(GenerateFleet(7, *plan_)[123].block, (*fleet_)[123].block);
    EXPECT_NE(GenerateFleet(8, *plan_)[123].block, (*fleet_)[123].block);
    std::vector<SimDevice> back;
    std::string why;
    // The file is read back with seed 99, so block, MAC and model must come from the file rather
    // than from the seed.
    ASSERT_TRUE(FleetFromJson(FleetToJson(*fleet_), 99, *plan_, back, why)) << why;
    ASSERT_EQ(back.size(), fleet_->size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        ASSERT_EQ(back[i].block, (*fleet_)[i].block) << i;
        ASSERT_EQ(back[i].mac, (*fleet_)[i].mac) << i;
        ASSERT_EQ(back[i].apType, (*fleet_)[i].apType) << i;
    }
}

TEST(FleetFile, ExplicitDevicesAndClearErrors) {
    AddressPlan plan;
    // Only two plan addresses, so the three-device file below is refused.
    plan.addresses = {0x7F010002, 0x7F010003};
    std::vector<SimDevice> fleet;
    std::string why;
    const auto doc = nlohmann::json::parse(
        R"({"devices":[{"mac":"00:1a:2b:3c:4d:5e","ap_type":14,"ap_name":"Pump 3","ip":"127.9.0.1"},{}]})");
    ASSERT_TRUE(FleetFromJson(doc, 1, plan, fleet, why)) << why;
    EXPECT_EQ(fleet[0].apType, 14);
    EXPECT_EQ(GetText(fleet[0].block, r::kName, 32, r::kNameLen), "Pump 3");
    EXPECT_EQ(IpText(fleet[0].address), "127.9.0.1");
    EXPECT_EQ(IpText(fleet[1].address), "127.1.0.3");
    struct Bad {
        const char* json;
        const char* reason;
    };
    // Each bad file must fail with a message containing the given text. The cases are: an unknown
    // key, a 34-byte name, a three-part address, a repeated MAC, three devices for two addresses,
    // a top-level array, and a negative or non-numeric survey_aps.
    for (const Bad& b :
         {Bad{R"({"devices":[{"colour":1}]})", "unknown field"},
          Bad{R"({"devices":[{"ap_name":"0123456789012345678901234567890123"}]})", "longer than"},
          Bad{R"({"devices":[{"ip":"1.2.3"}]})", "malformed address"},
          Bad{R"({"devices":[{"mac":"00:00:00:00:00:01"},{"mac":"00:00:00:00:00:01"}]})", "twice"},
          Bad{R"({"devices":[{},{},{}]})", "more devices than addresses"}, Bad{R"([1,2])", "devices"},
          Bad{R"({"devices":[{"survey_aps":-1}]})", "survey_aps"},
          Bad{R"({"devices":[{"survey_aps":"many"}]})", "survey_aps"}}) {
        EXPECT_FALSE(FleetFromJson(nlohmann::json::parse(b.json), 1, plan, fleet, why)) << b.json;
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    }
}

TEST(FleetFile, SurveyApsSetsHowManyForeignAccessPointsAStationHears) {
    AddressPlan plan;
    plan.addresses = {0x7F010002, 0x7F010003};
    std::vector<SimDevice> fleet;
    std::string why;
    const auto doc =
        nlohmann::json::parse(R"({"devices":[{"work_mode":2,"survey_aps":70},{"survey_aps":0}]})");
    // Device 0 is a station asking for 70 foreign access points, and device 1 asks for none.
    ASSERT_TRUE(FleetFromJson(doc, 1, plan, fleet, why)) << why;
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        // Only entries with a negative fleetIndex are foreign; neighbours from the fleet are not
        // counted.
        const auto heard = Neighbours(fleet, i, 1, 0);
        const auto foreign =
            std::count_if(heard.begin(), heard.end(), [](const Neighbour& n) { return n.fleetIndex < 0; });
        EXPECT_EQ(foreign, i == 0 ? 70 : 0) << i;
    }
    std::vector<SurveyEntry> entries;
    for (const Neighbour& n : Neighbours(fleet, 0, 1, 0)) {
        entries.push_back(n.entry);
    }
    EXPECT_GE(EncodeSurvey(entries).size(), 3u);
    std::vector<SimDevice> back;
    // survey_aps survives writing and reading the file, including the value 0.
    ASSERT_TRUE(FleetFromJson(FleetToJson(fleet), 1, plan, back, why)) << why;
    EXPECT_EQ(back[0].surveyAps, 70);
    EXPECT_EQ(back[1].surveyAps, 0);
}

// The file's text as cpe-sim reads it: addresses come from the block, one per device in the file.
TEST(FleetFile, TextTakesItsAddressesFromTheBlock) {
    Cidr block;
    // In this /29 block the first two device addresses are .2 and .3.
    ASSERT_TRUE(ParseCidr("127.3.0.0/29", block));
    std::vector<SimDevice> fleet;
    std::string why;
    ASSERT_TRUE(FleetFromText(R"({"devices":[{"ap_name":"a"},{}]})", 1, block, fleet, why)) << why;
    ASSERT_EQ(fleet.size(), 2u);
    EXPECT_EQ(IpText(fleet[0].address), "127.3.0.2");
    EXPECT_EQ(IpText(fleet[1].address), "127.3.0.3");
    struct Bad {
        const char* text;
        const char* reason;
    };
    // Cut-off text and empty text are not valid JSON, eight devices are more than the /29 block
    // gives, and a bare string has no devices list. The empty reason matches any message, so that
    // case only checks that a message is given.
    for (const Bad& b :
         {Bad{R"({"devices":[)", "not valid JSON"}, Bad{"", "not valid JSON"},
          Bad{R"({"devices":[{},{},{},{},{},{},{},{}]})", ""}, Bad{R"("devices")", "devices"}}) {
        // Cleared first, so a message left over from the previous case cannot satisfy the check.
        why.clear();
        EXPECT_FALSE(FleetFromText(b.text, 1, block, fleet, why)) << b.text;
        EXPECT_FALSE(why.empty()) << b.text;
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    }
}

} // namespace
} // namespace cpe::sim
