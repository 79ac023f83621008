// "Copy settings" against cpe-sim: one device's wireless settings go to three ticked devices
// through the fleet engine; the preview shows the changes before anything is sent, Send's result
// table shows every device answered and verified from a fresh report, and the list shows the new
// SSID. Screenshots of the three steps in English and Chinese.
#include "config_page_fixture.h"
#include "lang/language.h"
#include "pages/config/CCopySettingsDlg.h"
#include "shell/widgets/CTButtonPicture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>
#include <QThread>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// With 5 devices, row 0 is the source and 4 targets are offered. Ticking 3 of them leaves one
// untouched device to check against.
constexpr int kFleet = 5;
constexpr int kTicked = 3;

// Reads one column top to bottom and gives an empty cell as "". Comparing whole vectors therefore
// checks the row count as well.
std::vector<std::string> Column(QTableWidget* table, int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < table->rowCount(); ++r) {
        QTableWidgetItem* item = table->item(r, column);
        texts.push_back(item ? item->text().toStdString() : "");
    }
    return texts;
}

class CopySettingsE2eTest : public ConfigPageFixture {
protected:
    void SetUp() override {
        ConfigPageFixture::SetUp();
        // Sends the copy dialog to onCopy, or rejects it when no onCopy is set. Every other dialog
        // goes to the fixture's own Answer.
        answer = [this](QDialog& dialog) {
            if (auto* copy = qobject_cast<CCopySettingsDlg*>(&dialog)) {
                return onCopy ? onCopy(*copy) : int(QDialog::Rejected);
            }
            return Answer(dialog);
        };
    }
    void TearDown() override {
        // English is restored before the base teardown, so the Chinese test does not leave its
        // language loaded for later tests.
        LoadLanguage(look.appDir, kLcidEnglishUs);
        ConfigPageFixture::TearDown();
    }

    // Opens the first device's configuration dialog and from it "Copy settings".
    void CopyFromFirstDevice() {
        // Clicking Copy opens the copy dialog while the click is handled, so onCopy runs to its
        // end before this hook rejects the configuration dialog.
        onConfig = [this](CManagementConfigDlg& dialog) {
            QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        page->OnCellClicked(page->panel()->grid()->model()->index(0, page->form().operateColumn()));
    }

    // Pumps events in 20 ms steps until Next becomes enabled or the time runs out. The result
    // comes from the form's sent flag, not from the button, so a time-out with nothing sent reads
    // false.
    bool AwaitSent(CCopySettingsDlg& dialog, std::chrono::milliseconds timeout) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout.count() && !dialog.nextButton()->isEnabled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
        return dialog.form().sent();
    }

    std::string ListedSsid(const std::string& mac) {
        const DeviceListForm& list = page->form().list();
        for (const DeviceRow& row : list.rows()) {
            if (list.Text(row, DeviceField::Mac) == mac) {
                return list.Text(row, DeviceField::Ssid);
            }
        }
        return "(not listed)";
    }

    static QString ShotDir() {
        // The folder is fixed at build time; mkpath creates it on first use and does nothing if it
        // already exists.
        const QString dir = QString(CPE_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        return dir;
    }

    // The whole flow; `suffix` names the screenshots.
    void CopyToThreeDevices(const QString& suffix) {
        // "Yes" is translated in the language loaded now, so the result columns compare correctly
        // in both English and Chinese.
        const std::string yes = TranslateText("Yes");
        StartSim({"--loopback", "--devices", std::to_string(kFleet), "--seed", "5", "--model", "14"});
        OpenPage(true);
        DeviceListForm& list = page->form().list();
        ASSERT_TRUE(DiscoverUntil([&] { return list.onlineCount() == kFleet; }, 40s)) << list.onlineCount();
        // The source SSID is read from list row 0, the device whose dialog opens Copy settings.
        const std::string sourceSsid = list.Text(list.rows()[0], DeviceField::Ssid);

        std::vector<std::string> ticked;
        bool copied = false;
        // Runs synchronously within CopyFromFirstDevice, so the captured ticked and copied are
        // still alive. Column 3 of the target table holds the MAC that ListedSsid later looks up.
        onCopy = [&](CCopySettingsDlg& dialog) {
            dialog.show();
            EXPECT_EQ(dialog.targetTable()->rowCount(), kFleet - 1) << "every other device is offered";
            EXPECT_TRUE(dialog.groupBox(SettingGroup::kWireless)->isChecked());
            EXPECT_FALSE(dialog.groupBox(SettingGroup::kVlan)->isChecked());
            for (int r = 0; r < kTicked; ++r) {
                dialog.targetTable()->item(r, 0)->setCheckState(Qt::Checked);
                ticked.push_back(dialog.targetTable()->item(r, 3)->text().toStdString());
            }
            dialog.grab().save(ShotDir() + "/copy_settings_groups" + suffix + ".png");

            QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
            EXPECT_EQ(dialog.currentTab(), CCopySettingsDlg::kPreviewStep)
                << (messages.shown.empty() ? "" : messages.shown.back());
            // In the preview, column 1 names a setting and column 3 holds its new value. Each
            // ticked device should contribute exactly one ssid row, carrying the source's SSID.
            const std::vector<std::string> settings = Column(dialog.previewTable(), 1);
            const std::vector<std::string> after = Column(dialog.previewTable(), 3);
            int ssidChanges = 0;
            for (std::size_t i = 0; i < settings.size(); ++i) {
                if (settings[i] == "ssid") {
                    EXPECT_EQ(after[i], sourceSsid);
                    ++ssidChanges;
                }
            }
            EXPECT_EQ(ssidChanges, kTicked) << "each ticked device changes its SSID";
            dialog.grab().save(ShotDir() + "/copy_settings_preview" + suffix + ".png");

            QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
            EXPECT_EQ(dialog.currentTab(), CCopySettingsDlg::kResultStep);
            // Waits up to 60 s for sending and for verification from fresh reports; after that,
            // columns 1 and 2 of the result table must read "Yes" on every row.
            copied = AwaitSent(dialog, 60s);
            EXPECT_TRUE(copied);
            EXPECT_EQ(Column(dialog.resultTable(), 1), std::vector<std::string>(kTicked, yes)) << "answered";
            EXPECT_EQ(Column(dialog.resultTable(), 2), std::vector<std::string>(kTicked, yes)) << "verified";
            dialog.grab().save(ShotDir() + "/copy_settings_result" + suffix + ".png");
            QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
            return dialog.result();
        };
        CopyFromFirstDevice();
        // copied is set only inside onCopy, so it stays false if the copy dialog never opened.
        ASSERT_TRUE(copied);
        EXPECT_TRUE(list.notice().confirmed) << list.notice().text;
        // No discovery since: the verification's fresh reports are in the store, the list shows them.
        page->RefreshList();
        for (const std::string& mac : ticked) {
            EXPECT_EQ(ListedSsid(mac), sourceSsid) << mac;
        }
        // List row kTicked + 1 (row 4 of 5) stands for the device that was not ticked, and it must
        // keep its SSID.
        EXPECT_NE(ListedSsid(list.Text(list.rows()[kTicked + 1], DeviceField::Mac)), sourceSsid)
            << "the device not ticked keeps its SSID";
    }

    // Set per test; when it is empty, the copy dialog is rejected.
    std::function<int(CCopySettingsDlg&)> onCopy;
};

TEST_F(CopySettingsE2eTest, OneDevicesWirelessSettingsReachThreeTickedDevicesVerified) {
    CopyToThreeDevices("");
    EXPECT_EQ(page->form().list().notice().text, "3 of 3 devices confirmed the change");
}

TEST_F(CopySettingsE2eTest, ChineseTexts) {
    // The language pack must load; the English notice text is checked only in the other test.
    ASSERT_TRUE(LoadLanguage(look.appDir, kLcidChineseSimplified).packLoaded);
    CopyToThreeDevices("_zh");
}

} // namespace
} // namespace cpe::e2e
