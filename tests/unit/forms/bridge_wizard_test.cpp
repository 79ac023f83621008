// The bridge wizard's steps: Next and Back between the pages, the two refusals, Close and Save
// with the one bridge request it sends.
#include "bridge_fakes.h"
#include "core/CodePage.h"
#include "forms/bridge/BridgeWizardForm.h"
#include "link/log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace cpe::test {
namespace {

using Step = BridgeWizardForm::Step;
// Byte offsets into the 328-byte request payload where the tests read the key text, the key length
// byte and the address. The address byte checked is kIpAt + 3, which must hold 20 for 10.0.0.20.
constexpr std::size_t kKeyAt = 44;
constexpr std::size_t kKeyLengthAt = 108;
constexpr std::size_t kIpAt = 305;

// Builds one wizard over fakes. The store holds only the device row, the survey fake fills both
// survey slots of the wizard's dependencies, and target supplies the address and MAC the request
// goes to.
class BridgeWizard : public testing::Test {
protected:
    FakeLink link;
    FakeStore store;
    FakeSurvey survey;
    FakeMessages messages;
    BridgeTarget target{"10.0.0.20", "00:11:22:33:00:14", 14};
    ap_info_stu device = Station(14);
    BridgeWizardForm wizard{{link, store, survey, survey, messages}, device, target};

    void SetUp() override {
        store.rows = {device};
        // This row is what the security page reads once kSurveyedMac is ticked. A ticked MAC with
        // no row opens the page empty, as AnAccessPointGoneFromTheSurveyTableOpensWithZeros shows.
        survey.rows[kSurveyedMac] = SurveyedAp(4);
    }
    // Both steps are needed: ticked names the access point the wizard reads, and Next stays
    // refused until SetSurveyNextEnabled(true) is called.
    void Tick() {
        survey.ticked = kSurveyedMac;
        wizard.SetSurveyNextEnabled(true);
    }
    // From the survey page to the finish page with a WPA2-PSK key.
    void WalkToFinish(const std::u32string& key) {
        Tick();
        ASSERT_EQ(wizard.Next(), Step::kMoved);
        wizard.security().state().key = key;
        // Security page to IP page. The IP page's defaults come from target and pass its check, so
        // the third Next reaches the finish page.
        ASSERT_EQ(wizard.Next(), Step::kMoved);
        ASSERT_EQ(wizard.Next(), Step::kMoved);
        ASSERT_EQ(wizard.page(), BridgeWizardForm::kFinishPage);
    }
};

TEST_F(BridgeWizard, NextWaitsForATickedAccessPoint) {
    // Before a tick, Next is disabled and returns kStayed, and the first page shows no Back.
    EXPECT_FALSE(wizard.nextEnabled());
    EXPECT_FALSE(wizard.backVisible());
    EXPECT_EQ(wizard.Next(), Step::kStayed);
    Tick();
    EXPECT_TRUE(wizard.nextEnabled());
    EXPECT_EQ(wizard.Next(), Step::kMoved);
    EXPECT_EQ(wizard.page(), BridgeWizardForm::kSecurityPage);
    EXPECT_TRUE(wizard.backVisible());
    EXPECT_EQ(wizard.security().SecurityMode(), 3); // the surveyed WPA2-PSK/AES
    EXPECT_EQ(std::string(wizard.nextText()), "Next");
}

TEST_F(BridgeWizard, ARefusingPageKeepsTheWizardWhereItIs) {
    Tick();
    wizard.Next();
    // Five characters is below the 8-character minimum the message names, so the page refuses and
    // exactly one message is shown.
    wizard.security().state().key = U"short";
    EXPECT_EQ(wizard.Next(), Step::kStayed);
    EXPECT_EQ(wizard.page(), BridgeWizardForm::kSecurityPage);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.last(), "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!");
    wizard.security().state().key = U"long-enough";
    ASSERT_EQ(wizard.Next(), Step::kMoved);
    // The key now passes. The first address field is set to one the IP page refuses, and no
    // refusal sends anything through the link.
    wizard.ip().addresses()[0] = U"10.0.0.0";
    EXPECT_EQ(wizard.Next(), Step::kStayed);
    EXPECT_EQ(messages.last(), "The ip address is invalid!");
    EXPECT_EQ(wizard.page(), BridgeWizardForm::kIpPage);
    EXPECT_TRUE(link.sent().empty());
}

TEST_F(BridgeWizard, BackAndForwardReinitialisesTheIpPageAndSaveSendsTheCorrectedKey) {
    WalkToFinish(U"first-key");
    EXPECT_EQ(std::string(wizard.nextText()), "Save");
    wizard.Back();
    wizard.ip().addresses()[0] = U"10.0.0.99";
    wizard.Back();
    EXPECT_EQ(wizard.page(), BridgeWizardForm::kSecurityPage);
    EXPECT_EQ(wizard.security().state().key, U"first-key"); // shown as it was left
    wizard.security().state().key = U"second-key";
    ASSERT_EQ(wizard.Next(), Step::kMoved);
    EXPECT_EQ(wizard.ip().addresses()[0], U"10.0.0.20");
    ASSERT_EQ(wizard.Next(), Step::kMoved);
    // On the finish page Next returns kSaved. JoinSend is called before link.sent() is read, so
    // the send has ended.
    EXPECT_EQ(wizard.Next(), Step::kSaved);
    wizard.JoinSend();

    const std::vector<SentPacket> sent = link.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 7);
    EXPECT_EQ(sent[0].ip, "10.0.0.20");
    EXPECT_EQ(sent[0].mac, "00:11:22:33:00:14");
    EXPECT_TRUE(sent[0].retransmit);
    ASSERT_EQ(sent[0].payload.size(), 328u);
    EXPECT_EQ(std::string(sent[0].payload.begin() + kKeyAt, sent[0].payload.begin() + kKeyAt + 10),
              "second-key");
    // 10 is the length of second-key, so the request carries the corrected key and not first-key,
    // which has 9 characters.
    EXPECT_EQ(sent[0].payload[kKeyLengthAt], 10);
    EXPECT_EQ(sent[0].payload[kIpAt + 3], 20);
    EXPECT_TRUE(survey.rows.empty());
}

TEST_F(BridgeWizard, SaveReadsTheBridgeTargetWhenItIsPressed) {
    WalkToFinish(U"12345678");
    target.ip = "10.0.0.21";
    ASSERT_EQ(wizard.Next(), Step::kSaved);
    wizard.JoinSend();
    ASSERT_EQ(link.sent().size(), 1u);
    EXPECT_EQ(link.sent()[0].ip, "10.0.0.21");
}

TEST_F(BridgeWizard, ClosingOnAnyPageSendsNothingAndEmptiesTheSurveyTable) {
    for (int page = BridgeWizardForm::kSurveyPage; page <= BridgeWizardForm::kFinishPage; ++page) {
        SCOPED_TRACE(page);
        // Close empties survey.rows, so each pass refills it before building a fresh wizard.
        survey.rows[kSurveyedMac] = SurveyedAp(4);
        BridgeWizardForm other{{link, store, survey, survey, messages}, device, target};
        Tick();
        other.SetSurveyNextEnabled(true);
        // Next is pressed until the wanted page is reached. The key is set each time so the
        // security page never refuses, and on the survey page the loop presses no Next.
        while (other.page() < page) {
            other.security().state().key = U"12345678";
            ASSERT_EQ(other.Next(), Step::kMoved);
        }
        other.Close();
        EXPECT_TRUE(survey.rows.empty());
    }
    EXPECT_TRUE(link.sent().empty());
}

TEST_F(BridgeWizard, AnAccessPointGoneFromTheSurveyTableOpensWithZeros) {
    survey.ticked = "00:00:00:00:00:99";
    wizard.SetSurveyNextEnabled(true);
    ASSERT_EQ(wizard.Next(), Step::kMoved);
    EXPECT_TRUE(wizard.security().state().ssid.empty());
    EXPECT_EQ(wizard.security().SecurityMode(), 0);
}

// The log lines of a refused page and of the send, in the diagnostic log's form.
TEST_F(BridgeWizard, LogsRefusalsAndTheSend) {
    // The process id in the folder name keeps parallel runs of this test apart.
    const auto dir =
        std::filesystem::temp_directory_path() / ("cpe-bridge-log-" + std::to_string(::getpid()));
    ASSERT_TRUE(OpenLog(dir));
    Tick();
    wizard.Next();
    // The key was never set, so the security page refuses, and this refusal's log line is checked
    // below.
    EXPECT_EQ(wizard.Next(), Step::kStayed); // no key
    wizard.security().state().key = U"12345678";
    wizard.Next();
    wizard.ip().addresses()[1] = U"255.0.255.0";
    EXPECT_EQ(wizard.Next(), Step::kStayed);
    wizard.ip().addresses()[1] = U"255.255.255.0";
    wizard.Next();
    wizard.Next();
    wizard.JoinSend();
    // The log is read into text before it is closed and its folder removed.
    std::ifstream in(LogFilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    CloseLogForTests();
    std::filesystem::remove_all(dir);

    const std::string log = text.str();
    // Returns the whole line ending in message followed by CRLF, from just after the previous
    // newline to the message's end. When the message is absent it returns an empty string, so the
    // find checks below fail. On the first line rfind yields npos, npos + 1 wraps to 0, and the
    // line starts at the log's start.
    const auto lineWith = [&log](const std::string& message) {
        const std::size_t at = log.find(message + "\r\n");
        if (at == std::string::npos) {
            return std::string();
        }
        return log.substr(log.rfind('\n', at) + 1, at - log.rfind('\n', at) - 1 + message.size());
    };
    EXPECT_NE(lineWith("check Bridge_Secure_Page data error").find("[ERROR]"), std::string::npos);
    EXPECT_NE(lineWith("check Bridge_IP_Set_Page data error").find("[ERROR]"), std::string::npos);
    const std::string send =
        lineWith("send date_len:328, ip:10.0.0.20, mac:00:11:22:33:00:14, msg_type:KORVA_APBridgeSetRequest");
    EXPECT_NE(send.find("[INFO]"), std::string::npos);
    EXPECT_NE(send.find("SetBridgeThreadFunc"), std::string::npos); // the sending function's signature
    const std::size_t start = log.find("Start SetBridgeThreadFunc");
    const std::size_t structLine = log.find("data struct is config_bridge");
    const std::size_t end = log.find("End SetBridgeThreadFunc");
    // The four finds must come in the order start, struct line, send, end. end is also checked
    // against npos, since npos would pass every comparison here.
    EXPECT_LT(start, structLine);
    EXPECT_LT(structLine, log.find("send date_len:328"));
    EXPECT_LT(log.find("send date_len:328"), end);
    EXPECT_NE(end, std::string::npos);
}

} // namespace
} // namespace cpe::test
