/*
 * Tests RenderFleetMetrics, which turns a FleetSnapshot of devices, per-type request counters,
 * link counters and store failures into exposition text, and tests IsUp's rule. The first test
 * renders while a translated language pack is loaded and switches back to English only afterwards.
 * English label words in the output therefore show that the renderer does not use the loaded
 * language. Expected lines are searched for with Has, and secret key fields are planted so that
 * their absence can be checked.
 */
#include "agent/fleet_metrics.h"
#include "lang/language.h"
#include "unit/lang/temp_dir.h"

#include <gtest/gtest.h>

namespace cpe::agent {
namespace {

// Name, version and SSID carry quotes, a backslash, a line feed and non-ASCII bytes to exercise
// escaping. The three key fields all contain "secret" so that any leak of a key can be found with
// one search.
FleetDevice Device(const std::string& mac, const std::string& ip, bool reported, bool up) {
    FleetDevice d;
    d.record.set_mac(mac);
    d.record.set_ip(ip);
    d.record.set_ap_type(1);
    d.record.set_work_mode(1);
    d.record.set_channel(0);
    d.record.set_secure_mode(3);
    d.record.set_ap_status(1);
    d.record.set_up_time(3600);
    d.record.set_version("V1.2.3\nbuild 7");
    d.record.set_ap_name("Pier \"north\"\n\xe5\xa1\x94");
    d.record.set_ssid("Harbour\\5");
    d.record.set_wpapsk_key_value("secret-psk-123");
    d.record.set_wpa_key("secret-radius-456");
    d.record.set_wep_key_value0("secret-wep-789");
    d.reported = reported;
    d.up = up;
    return d;
}

// Matches the line followed by a line feed, so a value cannot pass as the prefix of a longer
// number; the text before it on that line is not checked.
bool Has(const std::string& text, const std::string& line) {
    return text.find(line + "\n") != std::string::npos;
}

// Labels carry the English vocabulary whatever the operator's language, texts are escaped, and
// no key ever appears.
TEST(FleetMetrics, DevicesFleetAndCountersAsSeries) {
    test::TempDir app;
    // The pack translates Online, AP, Auto and WPA2_PSK, so any of these words reaching a label in
    // translated form would break the expected lines.
    app.Write("Languages/Language.ini", "[LCID]\n2052=Test\n");
    app.Write("Languages/Test.lng",
              "[ProgramOutStr]\nOnline=\xe5\x9c\xa8\xe7\xba\xbf\nAP=\xe6\x8e\xa5\xe5\x85\xa5\n"
              "Auto=\xe8\x87\xaa\xe5\x8a\xa8\nWPA2_PSK=W2\n");
    // Asserting that the pack loaded ensures that English labels below cannot come from a failed
    // load.
    ASSERT_TRUE(LoadLanguage(app.path(), kLcidChineseSimplified).packLoaded);

    FleetSnapshot s;
    // One device is reported and up, one reported and down, one never reported, giving a count of
    // 1 for each of up, down and searched.
    s.devices = {Device("00:11:22:33:44:55", "10.0.0.2", true, true),
                 Device("00:11:22:33:44:66", "10.0.0.3", true, false),
                 Device("00:11:22:33:44:77", "10.0.0.4", false, false)};
    // Read against the expected lines, the four values are sent, retransmitted, answered and given
    // up; type 9 supplies the answered count of 1.
    s.requests[2] = {50, 7, 49, 1};
    s.requests[9] = {1, 0, 1, 0};
    s.link.heartbeats = 900;
    s.link.acknowledged = 899;
    // Index 1 of malformed is expected under port 9787 with reason malformed, and index 2 of
    // dropped under port 9788 with reason queue_full.
    s.link.malformed[1] = 4;
    s.link.dropped[2] = 2;
    s.storeWriteFailures = 3;
    const std::string text = RenderFleetMetrics(s, {"1.0.0", 1700000000.5});
    // English is restored before GetApTypeName runs, so the expected model is the English name
    // that the info line must carry.
    LoadLanguage(app.path(), kLcidEnglishUs);

    const char* const kLines[] = {
        "korva_cpe_up{mac=\"00:11:22:33:44:55\"} 1",
        "korva_cpe_up{mac=\"00:11:22:33:44:66\"} 0",
        "korva_cpe_up{mac=\"00:11:22:33:44:77\"} 0",
        "korva_cpe_uptime_seconds{mac=\"00:11:22:33:44:55\"} 3600",
        "korva_cpe_status{mac=\"00:11:22:33:44:55\",status=\"Online\"} 1",
        "korva_cpe_devices{state=\"up\"} 1",
        "korva_cpe_devices{state=\"down\"} 1",
        "korva_cpe_devices{state=\"searched\"} 1",
        "korva_cpe_requests_sent_total{msg_type=\"2\"} 50",
        "korva_cpe_requests_retransmitted_total{msg_type=\"2\"} 7",
        "korva_cpe_requests_answered_total{msg_type=\"9\"} 1",
        "korva_cpe_requests_given_up_total{msg_type=\"2\"} 1",
        "korva_cpe_heartbeats_received_total 900",
        "korva_cpe_heartbeats_acknowledged_total 899",
        "korva_cpe_datagrams_dropped_total{port=\"9787\",reason=\"malformed\"} 4",
        "korva_cpe_datagrams_dropped_total{port=\"9788\",reason=\"queue_full\"} 2",
        "korva_cpe_store_write_failures_total 3",
        "korva_cpe_agent_start_time_seconds 1700000000.5",
        "korva_cpe_build_info{version=\"1.0.0\"} 1",
    };
    for (const char* line : kLines) {
        EXPECT_TRUE(Has(text, line)) << line;
    }
    const std::string model = GetApTypeName(1);
    // The version is kept only up to its line feed ("V1.2.3"), while the name keeps its line feed
    // escaped as \n. The SSID's backslash is doubled, and channel 0 reads as "Auto".
    EXPECT_TRUE(
        Has(text, "korva_cpe_info{mac=\"00:11:22:33:44:55\",ip=\"10.0.0.2\",name=\"Pier \\\"north\\\"\\n"
                  "\xe5\xa1\x94\",model=\"" +
                      model +
                      "\",version=\"V1.2.3\",work_mode=\"AP\",ssid=\"Harbour\\\\5\",channel=\"Auto\","
                      "security=\"WPA2_PSK\"} 1"))
        << text.substr(0, 3000);
    // A device that has not reported gets no status series at all, rather than one with an empty
    // label.
    EXPECT_EQ(text.find("status=\"\""), std::string::npos) << "no status for a device that has not reported";
    EXPECT_NE(text.find("korva_cpe_info{mac=\"00:11:22:33:44:77\""), std::string::npos);
    // Message type 4 was never given counters, so no series may name it.
    EXPECT_EQ(text.find("msg_type=\"4\""), std::string::npos) << "types never sent stay out";
    EXPECT_NE(text.find("# TYPE korva_cpe_requests_sent_total counter\n"), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos) << "a key leaked";
}

// A reported entry is up with 3 or 2 lives and down with 1 or 0; a searched entry is down even
// with 3 lives.
TEST(FleetMetrics, UpMeansReportedAndAtMostOneCheckMissed) {
    struct Case {
        std::uint8_t state, lives;
        bool up;
    } cases[] = {
        {kApStateReported, 3, true},  {kApStateReported, 2, true},  {kApStateReported, 1, false},
        {kApStateReported, 0, false}, {kApStateSearched, 3, false},
    };
    for (const Case& c : cases) {
        ManagedAp entry;
        entry.state = c.state;
        entry.lives = c.lives;
        EXPECT_EQ(IsUp(entry), c.up) << int(c.state) << "/" << int(c.lives);
    }
}

} // namespace
} // namespace cpe::agent
