// After a save the page shows what the device now holds: the device's answer and a fresh report
// (type 2) are awaited, the report goes to the store, the list and a reopened dialog show the new
// SSID without a new search, and the notice under the title tells the outcome.
#include "config_page_fixture.h"
#include "pages/config/CIPSetDlg.h"
#include "pages/config/CManagementConfigDlg.h"
#include "pages/config/CWirelessSetDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTEdit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <algorithm>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

class ConfigTruthTest : public ConfigPageFixture {
protected:
    // Saves `ssid` on the first device whose SSID can be edited; returns its MAC.
    std::string SaveSsidOnFirstEditable(const QString& ssid) {
        std::string mac;
        onConfig = [&](CManagementConfigDlg& dialog) {
            QWidget* edit = dialog.wirelessTab()->control(WirelessControl::kSsid);
            if (!edit->isEnabled()) {
                return int(QDialog::Rejected);
            }
            mac = dialog.ipTab()->form().record().mac();
            auto* ssidEdit = static_cast<CTEdit*>(edit);
            ssidEdit->selectAll();
            QTest::keyClicks(ssidEdit, ssid);
            QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
            return dialog.result();
        };
        QAbstractItemModel* model = page->panel()->grid()->model();
        for (int row = 0; row < model->rowCount() && mac.empty(); ++row) {
            page->OnCellClicked(model->index(row, page->form().operateColumn()));
        }
        return mac;
    }

    // Lets the page's timers run until its notice says something, within `timeout`.
    std::string AwaitNotice(std::chrono::milliseconds timeout) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout.count() && page->form().list().notice().text.empty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
        return page->form().list().notice().text;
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
};

TEST_F(ConfigTruthTest, SavedSsidIsShownFromTheFreshReportWithoutASearch) {
    StartSim({"--loopback", "--devices", "6", "--seed", "5"});
    OpenPage(true);
    DeviceListForm& list = page->form().list();
    ASSERT_TRUE(DiscoverUntil([&] { return list.onlineCount() == 6; }, 40s)) << list.onlineCount();

    const std::string mac = SaveSsidOnFirstEditable("Fresh-Yard");
    ASSERT_FALSE(mac.empty()) << "no device of the fleet has an editable SSID";
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();

    // No discovery from here on: only the save's own report request may refresh the store.
    EXPECT_EQ(AwaitNotice(30s), "1 of 1 devices confirmed the change");
    EXPECT_TRUE(list.notice().confirmed);
    EXPECT_EQ(ListedSsid(mac), "Fresh-Yard");
    QLabel* notice = page->panel()->noticeLabel();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(), "1 of 1 devices confirmed the change");

    // The dialog opened again reads the stored fresh report.
    std::u32string reopened;
    onConfig = [&](CManagementConfigDlg& dialog) {
        reopened = dialog.wirelessTab()->form().state().ssid;
        return int(QDialog::Rejected);
    };
    const auto& rows = list.rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const DeviceRow& r) { return list.Text(r, DeviceField::Mac) == mac; });
    ASSERT_NE(row, rows.end());
    page->OnCellClicked(page->panel()->grid()->model()->index(static_cast<int>(row - rows.begin()),
                                                              page->form().operateColumn()));
    EXPECT_EQ(reopened, U"Fresh-Yard");
}

TEST_F(ConfigTruthTest, ARefusedSaveIsToldWithTheDeviceAndWhy) {
    StartSim({"--loopback", "--devices", "3", "--seed", "5", "--fail", "4"});
    OpenPage(true);
    DeviceListForm& list = page->form().list();
    ASSERT_TRUE(DiscoverUntil([&] { return list.onlineCount() == 3; }, 40s)) << list.onlineCount();

    const std::string mac = SaveSsidOnFirstEditable("Never-Kept");
    ASSERT_FALSE(mac.empty());
    const std::string notice = AwaitNotice(30s);
    EXPECT_EQ(notice.rfind("0 of 1 devices confirmed the change; ", 0), 0u) << notice;
    EXPECT_NE(notice.find(mac), std::string::npos) << notice;
    EXPECT_NE(notice.find("the device refused the change (type 4: "), std::string::npos) << notice;
    EXPECT_FALSE(list.notice().confirmed);
    EXPECT_NE(ListedSsid(mac), "Never-Kept");
}

} // namespace
} // namespace cpe::e2e
