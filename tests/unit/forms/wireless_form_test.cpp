/*
 * Tests how CWirelessSetForm opens from a record and reacts to operator events. Records come from
 * WirelessRecord(type, band, country code, network mode, bandwidth, channel). The open tests check
 * the filled state and which controls work mode, type and band enable or show. The event tests
 * drive the handlers and check that lists are rebuilt, with the selection kept by its data while
 * it is still offered and the first item taken otherwise. Further tests cover security mode
 * switching, modes a restricted list lacks, a reported SSID the character rules would refuse, and
 * a country code without an entry.
 */
#include "forms/config/CWirelessSetForm.h"
#include "forms/rules/radio_tables.h"
#include "unit/forms/wireless_records.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

using C = WirelessControl;
using Ints = std::vector<int>;
using test::WirelessRecord;

// Both helpers read the flags the form keeps for each control.
bool Enabled(const CWirelessSetForm& form, C control) {
    return form.flags(control).enabled;
}
bool Visible(const CWirelessSetForm& form, C control) {
    return form.flags(control).visible;
}

TEST(WirelessOpenTest, FillsEveryControlFromTheRecord) {
    ap_info_stu r = WirelessRecord(14, 1, test::kCodeUs, 2, 3, 149);
    // The record holds UTF-8; the state holds UTF-32, as the U"" comparisons show.
    r.set_ssid("园区无线07");
    r.set_ssid_hide(1);
    r.set_wl_dfs(1);
    r.set_secure_mode(3);
    r.set_wpapsk_auth_type(1);
    r.set_wpapsk_key_value("supersecret");
    r.set_wpapsk_key_time(3600);
    const CWirelessSetForm form(r);
    const WirelessTabState& s = form.state();
    EXPECT_EQ(s.ssid, U"园区无线07");
    EXPECT_TRUE(s.ssidHide);
    EXPECT_TRUE(s.dfs);
    EXPECT_TRUE(Visible(form, C::kDfs));
    EXPECT_EQ(s.country.SelectedData(), kCountryUnitedStates);
    EXPECT_EQ(s.networkMode.SelectedData(), 2);
    EXPECT_EQ(s.bandwidth.SelectedData(), 3);
    EXPECT_EQ(s.channel.SelectedData(), 149);
    EXPECT_EQ(s.security.SelectedData(), 3);
    // wpapsk_auth_type 1 maps to TKIP. Elsewhere 2 maps to TKIP+AES and 0 to AES.
    EXPECT_EQ(s.cipher, PskCipher::kTkip);
    EXPECT_EQ(s.key, U"supersecret");
    EXPECT_EQ(s.keyTime, U"3600");
    EXPECT_EQ(s.power, U"20");
    // The 8-26 range shown here is the same bound the power check enforces.
    EXPECT_EQ(s.powerRange, "(8-26)");
    EXPECT_TRUE(Visible(form, C::kKey));
    EXPECT_FALSE(Visible(form, C::kWepPage));
    EXPECT_FALSE(Visible(form, C::kRadiusPage));
    EXPECT_FALSE(Enabled(form, C::kExtension)); // 5 GHz
    EXPECT_TRUE(Enabled(form, C::kDfs));
}

// Type 10 is outside the extension set, so the DFS box and its label are hidden.
TEST(WirelessOpenTest, DfsHiddenOutsideTheExtensionSet) {
    const CWirelessSetForm form(WirelessRecord(10, 1, test::kCodeUs, 1, 0, 36));
    EXPECT_FALSE(Visible(form, C::kDfs));
    EXPECT_FALSE(Visible(form, C::kDfsLabel));
}

// Reported WEP key 2 lands in keys[2] while the others stay empty. The RADIUS server string
// becomes four address bytes.
TEST(WirelessOpenTest, PagesFromTheRecord) {
    ap_info_stu r = WirelessRecord(5, 0, test::kCodeUs, 0, 0, 6);
    r.set_wep_auth_type(1);
    r.set_wep_key_index(3);
    r.set_wep_key_type2(1);
    r.set_wep_key_value2("0123456789");
    r.set_wpa_auth_type(2);
    r.set_wpa_radius_port(1812);
    r.set_wpa_radius_ip("10.20.0.5");
    r.set_wpa_key("radius-secret");
    r.set_wpa_key_time(600);
    const CWirelessSetForm form(r);
    const WirelessTabState& s = form.state();
    EXPECT_EQ(s.wep.auth.SelectedData(), 1);
    EXPECT_EQ(s.wep.defaultKey.SelectedData(), 3);
    EXPECT_EQ(s.wep.types[2].SelectedData(), 1);
    EXPECT_EQ(s.wep.keys[2], U"0123456789");
    EXPECT_EQ(s.wep.keys[0], U"");
    EXPECT_EQ(s.radius.cipher.selected, 2);
    EXPECT_EQ(s.radius.port, U"1812");
    EXPECT_EQ(s.radius.server, (IpBytes{10, 20, 0, 5}));
    EXPECT_EQ(s.radius.key, U"radius-secret");
    EXPECT_EQ(s.radius.keyTime, U"600");
}

// Work mode 2 disables the SSID, radio and security controls but leaves power and DFS. Work mode 6
// locks country, channel and extension but not network mode. Type 33 locks several controls even
// in work mode 1 and leaves AES as its only cipher.
TEST(WirelessOpenTest, WorkModeAndTypeRestrictions) {
    ap_info_stu station = WirelessRecord(14, 1, test::kCodeUs, 2, 0, 36);
    station.set_work_mode(2);
    const CWirelessSetForm stationForm(station);
    for (C control : {C::kSsid, C::kSsidHide, C::kNetworkMode, C::kBandwidth, C::kCountry, C::kChannel,
                      C::kSecurity, C::kWepKey0, C::kRadiusPort}) {
        EXPECT_FALSE(Enabled(stationForm, control)) << static_cast<int>(control);
    }
    EXPECT_TRUE(Enabled(stationForm, C::kPower));
    EXPECT_TRUE(Enabled(stationForm, C::kDfs)); // the extension set keeps DFS

    ap_info_stu wisp = WirelessRecord(5, 0, test::kCodeUs, 4, 1, 6);
    wisp.set_work_mode(6);
    const CWirelessSetForm wispForm(wisp);
    for (C control : {C::kCountry, C::kChannel, C::kExtension}) {
        EXPECT_FALSE(Enabled(wispForm, control));
    }
    EXPECT_TRUE(Enabled(wispForm, C::kNetworkMode));

    ap_info_stu fixed = WirelessRecord(33, 0, test::kCodeUs, 4, 1, 6);
    fixed.set_secure_mode(3);
    const CWirelessSetForm fixedForm(fixed);
    for (C control : {C::kSsidHide, C::kNetworkMode, C::kCountry, C::kExtension, C::kCipherTkip,
                      C::kCipherBoth, C::kKeyTime}) {
        EXPECT_FALSE(Enabled(fixedForm, control)) << static_cast<int>(control);
    }
    EXPECT_TRUE(Enabled(fixedForm, C::kChannel));
    EXPECT_TRUE(Enabled(fixedForm, C::kCipherAes));
}

// DFS adds 100-140 between 48 and 149. The selected channel 40 is found again by its data after
// the rebuild.
TEST(WirelessEventTest, DfsClickAddsTheDfsChannelsAndKeepsTheChannel) {
    CWirelessSetForm form(WirelessRecord(14, 1, test::kCodeUs, 1, 0, 40));
    EXPECT_EQ(form.state().channel.Data(), (Ints{0, 36, 40, 44, 48, 149, 153, 157, 161, 165}));
    form.OnDfsClicked(true);
    EXPECT_EQ(form.state().channel.Data(),
              (Ints{0, 36, 40, 44, 48, 100, 104, 108, 112, 116, 132, 136, 140, 149, 153, 157, 161, 165}));
    EXPECT_EQ(form.state().channel.SelectedData(), 40);
    // selected is an index, so it is set through FindData.
    form.state().channel.selected = form.state().channel.FindData(100);
    form.OnDfsClicked(false);
    // Removing DFS drops 100, so the selection falls back to the first item, 0.
    EXPECT_EQ(form.state().channel.SelectedData(), 0); // 100 is gone: the first item
}

// Australia offers 14 items and an extension list of {0} for channel 12. The United States lists
// 0-11, so 12 is gone and the first item, 0, is chosen. Auto channel leaves the extension empty
// and disabled, and channel 6 offers {0, 1}.
TEST(WirelessEventTest, CountryChangeRebuildsChannelsAndExtension) {
    CWirelessSetForm form(WirelessRecord(5, 0, test::kCodeAustralia, 4, 1, 12));
    EXPECT_EQ(form.state().channel.items.size(), 14u);
    EXPECT_EQ(form.state().extension.Data(), (Ints{0}));
    form.OnCountrySelected(kCountryUnitedStates);
    EXPECT_EQ(form.state().channel.Data(), (Ints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(form.state().channel.SelectedData(), 0);
    EXPECT_TRUE(form.state().extension.items.empty());
    EXPECT_FALSE(form.flags(C::kExtension).enabled);
    form.OnChannelSelected(6);
    EXPECT_EQ(form.state().extension.Data(), (Ints{0, 1}));
    EXPECT_EQ(form.state().extension.selected, 0);
    EXPECT_TRUE(form.flags(C::kExtension).enabled);
}

TEST(WirelessEventTest, NetworkModeChangeKeepsTheBandwidthCode) {
    CWirelessSetForm form(WirelessRecord(10, 1, test::kCodeUs, 2, 3, 36));
    EXPECT_EQ(form.state().bandwidth.SelectedData(), 3);
    form.OnNetworkModeSelected(form.state().networkMode.FindData(1)); // "11a/n": no 80 MHz
    EXPECT_EQ(form.state().bandwidth.Data(), (Ints{2, 4, 0, 5, 1}));
    // Code 3 is absent from the rebuilt list, so its first item, 2, is selected.
    EXPECT_EQ(form.state().bandwidth.SelectedData(), 2);
    // The channel list still follows the 80 MHz code read before the rebuild.
    EXPECT_EQ(form.state().channel.Data(), (Ints{0, 36, 40, 44, 48, 149, 153, 157, 161}));
    // OnBandwidthSelected takes an index; choosing code 0 rebuilds the channels and 165 returns.
    form.OnBandwidthSelected(form.state().bandwidth.FindData(0));
    EXPECT_EQ(form.state().channel.Data(), (Ints{0, 36, 40, 44, 48, 149, 153, 157, 161, 165}));
}

// In work modes 2, 3 and 6 the bandwidth handler leaves the channels alone. Channel 165 stays
// selected, though code 3 does not offer it in work mode 1.
TEST(WirelessEventTest, BandwidthChangeIgnoredForStationRepeaterAndWisp) {
    for (int workMode : {2, 3, 6}) {
        ap_info_stu r = WirelessRecord(10, 1, test::kCodeUs, 2, 0, 165);
        r.set_work_mode(static_cast<std::uint8_t>(workMode));
        CWirelessSetForm form(r);
        form.OnBandwidthSelected(form.state().bandwidth.FindData(3));
        EXPECT_EQ(form.state().channel.SelectedData(), 165) << workMode;
    }
}

// Mode 3 with cipher 2 opens with TKIP+AES. Mode 2 removes that option and moves to AES, mode 1
// shows the WEP page and hides the key, mode 6 shows the RADIUS page, and mode 0 hides both pages
// and the cipher label.
TEST(WirelessSecurityTest, SwitchShowsTheControlsOfTheMode) {
    ap_info_stu r = WirelessRecord(14, 1, test::kCodeUs, 2, 0, 36);
    r.set_secure_mode(3);
    r.set_wpapsk_auth_type(2);
    CWirelessSetForm form(r);
    EXPECT_EQ(form.state().cipher, PskCipher::kTkipAes);
    EXPECT_TRUE(Enabled(form, C::kCipherBoth));

    form.OnSecuritySelected(form.state().security.FindData(2)); // "WPA-PSK"
    EXPECT_EQ(form.state().cipher, PskCipher::kAes);
    EXPECT_FALSE(Enabled(form, C::kCipherBoth));
    EXPECT_TRUE(Enabled(form, C::kCipherTkip));

    form.OnSecuritySelected(form.state().security.FindData(1));
    EXPECT_TRUE(Visible(form, C::kWepPage));
    EXPECT_FALSE(Visible(form, C::kRadiusPage));
    EXPECT_FALSE(Visible(form, C::kKey));
    EXPECT_FALSE(Enabled(form, C::kKey));

    form.OnSecuritySelected(form.state().security.FindData(6));
    EXPECT_FALSE(Visible(form, C::kWepPage));
    EXPECT_TRUE(Visible(form, C::kRadiusPage));

    form.OnSecuritySelected(form.state().security.FindData(0));
    EXPECT_FALSE(Visible(form, C::kWepPage));
    EXPECT_FALSE(Visible(form, C::kRadiusPage));
    EXPECT_FALSE(Visible(form, C::kCipherLabel));
}

// Type 81 offers only AES and no key interval, but the key stays editable.
TEST(WirelessSecurityTest, MinimalSetKeepsOnlyAes) {
    ap_info_stu r = WirelessRecord(81, 1, test::kCodeUs, 4, 0, 36);
    r.set_secure_mode(4);
    r.set_wpapsk_auth_type(0);
    const CWirelessSetForm form(r);
    EXPECT_TRUE(Enabled(form, C::kCipherAes));
    EXPECT_FALSE(Enabled(form, C::kCipherTkip));
    EXPECT_FALSE(Enabled(form, C::kCipherBoth));
    EXPECT_FALSE(Enabled(form, C::kKeyTime));
    EXPECT_TRUE(Enabled(form, C::kKey));
}

// A restricted device that reports a mode it is not offered shows that mode as its own row.
TEST(WirelessSecurityTest, RemovedModeIsShownAsReported) {
    // Type 12 lacks modes 1, 5 and 6. A reported one is added as a fifth row with the
    // kSecureAsReported data, and no page opens for it. Save writes the reported code at payload
    // offset 64 and reports no change.
    for (int mode : {1, 5, 6}) {
        ap_info_stu r = WirelessRecord(12, 0, test::kCodeUs, 0, 0, 6);
        r.set_secure_mode(static_cast<std::uint8_t>(mode));
        const CWirelessSetForm form(r);
        EXPECT_EQ(form.state().security.SelectedData(), radio_code::kSecureAsReported) << mode;
        EXPECT_EQ(form.state().security.items.size(), 5U) << "None, the three PSK modes, the reported one";
        EXPECT_FALSE(Visible(form, C::kWepPage));
        EXPECT_FALSE(Visible(form, C::kRadiusPage));
        EXPECT_FALSE(Visible(form, C::kKey));
        WirelessRequest request;
        WirelessRefusal refusal;
        ASSERT_TRUE(form.Collect(request, refusal));
        EXPECT_EQ(request.payload[64], mode);
        EXPECT_FALSE(request.changed);
    }
}

// The character rules judge what the operator typed: a reported SSID they would refuse passes
// unchanged, so every other tab can still save; a typed one is judged as ever.
TEST(WirelessCheckTest, ReportedSsidPassesAsItIs) {
    ap_info_stu r = WirelessRecord(14, 1, test::kCodeUs, 2, 0, 36);
    // "Net" followed by é as two UTF-8 bytes.
    r.set_ssid("Net\xc3\xa9");
    CWirelessSetForm form(r);
    EXPECT_EQ(form.state().ssid, U"Net\u00e9");
    WirelessRequest request;
    WirelessRefusal refusal;
    ASSERT_TRUE(form.Collect(request, refusal)) << (refusal.message ? refusal.message : "");
    EXPECT_EQ(std::string(request.payload.begin() + 31, request.payload.begin() + 36), "Net\xc3\xa9");
    // The SSID is sent as its reported UTF-8 bytes at offsets 31-35, and offset 63 holds their
    // count: 3 ASCII plus 2 bytes for é gives 5.
    EXPECT_EQ(request.payload[63], 5);
    EXPECT_FALSE(request.changed);

    // Once typed, the same text plus " 2" is judged by the character rules, refused, and the focus
    // goes to the SSID.
    form.state().ssid = U"Net\u00e9 2";
    EXPECT_FALSE(form.Collect(request, refusal));
    EXPECT_EQ(refusal.focus, C::kSsid);
}

// A reported country code without an entry: no country selected, the channels of the entry that
// code index 0 maps to, and Save sends the reported code back.
TEST(WirelessCountryTest, CodeWithoutEntry) {
    const CWirelessSetForm form(WirelessRecord(10, 1, test::kCodeNetherlands, 1, 0, 36));
    // No country entry matches, so nothing is selected (-1), yet the reported channel 36 is still
    // selected.
    EXPECT_EQ(form.state().country.selected, -1);
    EXPECT_EQ(form.state().channel.Data(), (Ints{0, 36, 40, 44, 48, 149, 153, 157, 161, 165}));
    EXPECT_EQ(form.state().channel.SelectedData(), 36);
    WirelessRequest request;
    WirelessRefusal refusal;
    ASSERT_TRUE(form.Collect(request, refusal));
    EXPECT_EQ(request.payload[3], test::kCodeNetherlands);
    EXPECT_FALSE(request.changed);

    CWirelessSetForm chosen(WirelessRecord(10, 1, test::kCodeNetherlands, 1, 0, 36));
    // Entry 10 is chosen; its code replaces the reported one at offset 3 and counts as a change.
    chosen.OnCountrySelected(10); // Germany
    ASSERT_TRUE(chosen.Collect(request, refusal));
    EXPECT_EQ(request.payload[3], test::kCodeGermany);
    EXPECT_TRUE(request.changed);
}

} // namespace
} // namespace cpe
