/*
 * Tests for the management list page and its per-device configuration dialog with four tabs, using
 * fakes. The fixture's runDialog answers every modal run: a wait dialog is ticked to its end and
 * its schedule is recorded in waits, a configuration dialog goes to onConfig, and anything else is
 * rejected. ManagedRecord fills in address, VLAN and reboot fields so each tab has data to show.
 */
#include "lang/language.h"
#include "pages/config/CIPSetDlg.h"
#include "pages/config/CManagementConfigDlg.h"
#include "pages/config/CManagementDlg.h"
#include "pages/config/CTimeRebootDlg.h"
#include "pages/config/CVlanDlg.h"
#include "pages/config/CWirelessSetDlg.h"
#include "shell/widgets/CIpAddressCtrl.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTEdit.h"
#include "shell/window/CWaitDlg.h"
#include "unit/forms/status_fakes.h"
#include "unit/forms/wireless_records.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace cpe {
namespace {

using namespace test;

ShellLook TestLook() {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    return look;
}

// The MAC comes from Device(n, type). The IP is 192.168.1.(20+n), so n 2 gives .22, which the
// Operate test expects in column 3 and as the send target.
ap_info_stu ManagedRecord(int n, int type) {
    ap_info_stu r = WirelessRecord(type, 1, kCodeUs, 2, 0, 36);
    const ap_info_stu base = Device(n, type);
    r.set_mac(base.mac());
    r.set_ap_status(1);
    r.set_ip_mode(1);
    r.set_ip("192.168.1." + std::to_string(20 + n));
    r.set_ip_mask("255.255.255.0");
    r.set_ip_gateway("192.168.1.1");
    r.set_ap_name("Mast-" + std::to_string(n));
    r.set_vlan_en(1);
    r.set_vlan_id(10);
    r.set_vlan_id_wlan(20);
    r.set_vlan_pvid(40);
    r.set_restart_en(1);
    r.set_restart_type(0x2A);
    r.set_restart_time(150);
    return r;
}

class ManagementDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadLanguage(TestLook().appDir, kLcidEnglishUs);
        services.runDialog = [this](QDialog& dialog) { return Answer(dialog); };
    }
    void TearDown() override { LoadLanguage(TestLook().appDir, kLcidEnglishUs); }

    // Modal runs: the configuration dialog is handed to the test; the wait dialog is ticked
    // through to its end.
    int Answer(QDialog& dialog) {
        // The schedule's ticks and passes are recorded before ticking. The 1000-tick cap keeps a
        // schedule that never closes from hanging the test.
        if (auto* wait = qobject_cast<CWaitDlg*>(&dialog)) {
            waits.push_back({wait->schedule().ticks(), wait->schedule().passesLeft()});
            for (int i = 0; i < 1000 && !wait->schedule().closed(); ++i) {
                wait->OnTick();
            }
            return QDialog::Accepted;
        }
        if (auto* config = qobject_cast<CManagementConfigDlg*>(&dialog)) {
            return onConfig ? onConfig(*config) : QDialog::Rejected;
        }
        return QDialog::Rejected;
    }

    FakeStore store;
    FakeLink link;
    FakeMessages messages;
    PageServices services{&link, &store, &messages, {}, {}, {}};
    std::function<int(CManagementConfigDlg&)> onConfig;
    std::vector<std::pair<int, int>> waits; // ticks, passes
};

TEST_F(ManagementDialogTest, TabButtonsFollowTheModelAndShowOnePageAtATime) {
    struct Case {
        int type;
        bool vlan, reboot;
    };
    // Type 12 enables only the reboot tab, 33 enables neither, and 14 enables both VLAN and
    // reboot.
    for (const Case& c : {Case{12, false, true}, Case{33, false, false}, Case{14, true, true}}) {
        FakeHost host;
        FakeTimers timers;
        ManagementPageForm page(store, link, host, timers);
        CManagementConfigDlg dialog(TestLook(), ManagedRecord(1, c.type), services, messages, page);
        dialog.show();
        EXPECT_EQ(dialog.tabButton(CManagementConfigDlg::kVlanTab)->isEnabled(), c.vlan) << c.type;
        EXPECT_EQ(dialog.tabButton(CManagementConfigDlg::kRebootTab)->isEnabled(), c.reboot) << c.type;
        EXPECT_TRUE(dialog.wirelessTab()->isVisible());
        EXPECT_FALSE(dialog.ipTab()->isVisible());
        QTest::mouseClick(dialog.tabButton(CManagementConfigDlg::kIpTab), Qt::LeftButton);
        EXPECT_TRUE(dialog.ipTab()->isVisible());
        EXPECT_FALSE(dialog.wirelessTab()->isVisible());
    }
}

TEST_F(ManagementDialogTest, ARefusalKeepsTheDialogOpenWithTheInput) {
    FakeHost host;
    FakeTimers timers;
    ManagementPageForm page(store, link, host, timers);
    CManagementConfigDlg dialog(TestLook(), ManagedRecord(1, 10), services, messages, page);
    dialog.show();
    // An empty name is refused: the dialog stays open on the IP tab with result 0, and nothing is
    // sent.
    dialog.ipTab()->nameEdit()->setText("");
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(messages.last(), "The device name can not be empty!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.currentTab(), CManagementConfigDlg::kIpTab);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(link.sent().empty());

    auto* manage = static_cast<CTEdit*>(dialog.vlanTab()->control(VlanControl::kManage));
    dialog.ipTab()->nameEdit()->setText("Mast-1");
    manage->setText("");
    // 5000 is outside 1-4094, so the dialog switches to the VLAN tab, keeps the text and puts
    // focus on the field.
    QTest::keyClicks(manage, "5000");
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(messages.last(), "VLAN range:1-4094");
    EXPECT_EQ(dialog.currentTab(), CManagementConfigDlg::kVlanTab);
    EXPECT_EQ(manage->text(), "5000");
    EXPECT_EQ(dialog.focusWidget(), manage);
}

TEST_F(ManagementDialogTest, OperateOpensTheDeviceAndSaveSendsWithTheWait) {
    // The first load queries by address descending, so .22 (device 2) comes before .21.
    store.rows = {ManagedRecord(2, 14), ManagedRecord(1, 10)}; // the fake keeps this order
    CManagementDlg page(TestLook(), services, nullptr);
    page.show();
    QAbstractItemModel* model = page.panel()->grid()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 11);
    EXPECT_FALSE(model->index(0, 10).data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(model->index(0, 3).data().toString().toStdString(), "192.168.1.22");
    EXPECT_FALSE(store.queries.back().ascending); // first load: by address, descending

    onConfig = [](CManagementConfigDlg& dialog) {
        EXPECT_EQ(dialog.ipTab()->form().record().mac(), ManagedRecord(2, 14).mac());
        auto* manage = static_cast<CTEdit*>(dialog.vlanTab()->control(VlanControl::kManage));
        manage->setText("");
        QTest::keyClicks(manage, "11");
        // Save is clicked inside the modal run, and its result is returned so the page acts on it.
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        return dialog.result();
    };
    page.OnCellClicked(model->index(0, 10));
    // The send runs on a worker and is joined before link.sent is checked.
    page.form().sendWorker().Join();
    ASSERT_EQ(link.sent().size(), 1u);
    EXPECT_EQ(link.sent()[0].type, 13);
    // One message of type 13, 26 bytes long, goes to the device's IP, together with a single wait
    // of 120 ticks and 3 passes.
    EXPECT_EQ(link.sent()[0].payload.size(), 26u);
    EXPECT_EQ(link.sent()[0].ip, "192.168.1.22");
    EXPECT_EQ(waits, (std::vector<std::pair<int, int>>{{120, 3}}));
    EXPECT_TRUE(page.timers().isActive(ManagementPageForm::kRefreshTimer));
    // After the send, the page refreshes every 2000 ms.
    EXPECT_EQ(page.timers().interval(ManagementPageForm::kRefreshTimer), 2000);
}

TEST_F(ManagementDialogTest, Screenshots) {
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (int i = 1; i <= 6; ++i) {
        // Odd i get type 10 and even i type 20, so the list shows both.
        ap_info_stu r = ManagedRecord(i, i % 2 ? 10 : 20);
        r.set_ssid("Field-Net-0" + std::to_string(i));
        store.rows.push_back(r);
    }
    const char* tabs[] = {"wireless", "ip", "vlan", "reboot"};
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        ASSERT_EQ(LoadLanguage(TestLook().appDir, lcid).lcid, lcid);
        const QString suffix = lcid == kLcidChineseSimplified ? "_zh" : "";
        CManagementDlg page(TestLook(), services, nullptr);
        page.show();
        QTest::qWait(10);
        EXPECT_TRUE(page.grab().save(dir + "/management_page" + suffix + ".png"));
        // Scrolling to column 10 brings the Operate column into the second capture.
        page.panel()->grid()->scrollTo(page.panel()->grid()->model()->index(0, 10));
        QTest::qWait(10);
        EXPECT_TRUE(page.grab().save(dir + "/management_page_operate" + suffix + ".png"));
        FakeHost host;
        FakeTimers timers;
        ManagementPageForm form(store, link, host, timers);
        // store.rows[1] is device 2, of type 20.
        CManagementConfigDlg dialog(TestLook(), store.rows[1], services, messages, form);
        dialog.show();
        for (int tab = 0; tab < 4; ++tab) {
            // SelectTab switches tabs without clicking the tab buttons.
            dialog.SelectTab(tab);
            QTest::qWait(10);
            EXPECT_TRUE(dialog.grab().save(dir + "/config_dialog_" + tabs[tab] + suffix + ".png"));
        }
    }
}

} // namespace
} // namespace cpe
