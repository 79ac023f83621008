// The management page against a simulated fleet on loopback: a device opened with "Operate" gets
// a new SSID, security, name, VLAN and reboot schedule; the simulator receives exactly those
// requests with the sizes of its model and applies them, and the list shows the new SSID after
// the refresh.
#include "config_page_fixture.h"
#include "engine/PageLinkAdapter.h"
#include "link/AcTransmitManage.h"
#include "pages/config/CIPSetDlg.h"
#include "pages/config/CManagementConfigDlg.h"
#include "pages/config/CManagementDlg.h"
#include "pages/config/CTimeRebootDlg.h"
#include "pages/config/CVlanDlg.h"
#include "pages/config/CWirelessSetDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTEdit.h"
#include "shell/window/CWaitDlg.h"
#include "store/CSqlManagement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <set>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// Request sizes by model, written from the message tables: the models whose wireless request
// carries the extension, and those whose VLAN request does.
const std::set<int> kLongWireless = {14,  15,  18,  19,  20,  22,  23,  24,  25,  272,
                                     273, 274, 277, 278, 279, 280, 281, 282, 283, 285};
const std::set<int> kLongVlan = {10,  11,  14,  15,  18,  19,  20,  21,  23,  24,  25,  268, 269,
                                 270, 272, 273, 274, 277, 278, 279, 280, 282, 283, 284, 285};

class ConfigE2eTest : public ConfigPageFixture {};

void SetEdit(QWidget* widget, const QString& text) {
    auto* edit = static_cast<CTEdit*>(widget);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Changes the SSID, the name, the VLAN and the schedule as an operator would, then saves.
int ChangeAndSave(CManagementConfigDlg& dialog) {
    SetEdit(dialog.wirelessTab()->control(WirelessControl::kSsid), "E2E-Yard");
    CWirelessSetDlg* wireless = dialog.wirelessTab();
    auto* security = static_cast<QComboBox*>(wireless->control(WirelessControl::kSecurity));
    security->setCurrentIndex(security->findText("WPA2-PSK"));
    QTest::mouseClick(wireless->control(WirelessControl::kCipherAes), Qt::LeftButton, {}, QPoint(4, 6));
    SetEdit(wireless->control(WirelessControl::kKeyTime), "3600");
    SetEdit(wireless->control(WirelessControl::kKey), "e2e-secret-key");
    SetEdit(dialog.ipTab()->nameEdit(), "E2E-Mast");
    CVlanDlg* vlan = dialog.vlanTab();
    auto* enable = static_cast<QCheckBox*>(vlan->control(VlanControl::kEnable));
    if (!enable->isChecked()) {
        QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(4, enable->height() / 2));
    }
    SetEdit(vlan->control(VlanControl::kManage), "123");
    for (VlanControl c : {VlanControl::kWlan, VlanControl::kPvid, VlanControl::kPort, VlanControl::kLan3,
                          VlanControl::kLan4}) {
        auto* edit = static_cast<CTEdit*>(vlan->control(c));
        const int id = edit->text().toInt();
        if (!edit->isHidden() && (id < 1 || id > 4094)) {
            SetEdit(edit, "200");
        }
    }
    CTimeRebootDlg* reboot = dialog.rebootTab();
    reboot->form().OnEnableClicked(true);
    reboot->form().OnEverydayClicked(true);
    reboot->form().state().hour = "3";
    reboot->form().state().minute = "15";
    reboot->Refresh();
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    return dialog.result();
}

TEST_F(ConfigE2eTest, OperateChangesSsidNameVlanAndScheduleOfTheChosenDevice) {
    StartSim({"--loopback", "--devices", "24", "--seed", "11", "--reboot-seconds", "1"});
    OpenPage();
    DeviceListForm& list = page->form().list();
    ASSERT_TRUE(DiscoverUntil([&] { return list.onlineCount() == 24; }, 40s)) << list.onlineCount();

    // The first device whose VLAN and reboot tabs can be used.
    std::string mac;
    int type = 0;
    onConfig = [&](CManagementConfigDlg& dialog) {
        const bool usable = dialog.tabButton(CManagementConfigDlg::kVlanTab)->isEnabled() &&
                            dialog.tabButton(CManagementConfigDlg::kRebootTab)->isEnabled() &&
                            dialog.vlanTab()->control(VlanControl::kEnable)->isEnabled();
        if (!usable) {
            return int(QDialog::Rejected);
        }
        mac = dialog.ipTab()->form().record().mac();
        type = dialog.ipTab()->form().record().ap_type();
        return ChangeAndSave(dialog);
    };
    QAbstractItemModel* model = page->panel()->grid()->model();
    for (int row = 0; row < model->rowCount() && mac.empty(); ++row) {
        page->OnCellClicked(model->index(row, page->form().operateColumn()));
    }
    ASSERT_FALSE(mac.empty()) << "no device of the fleet has the VLAN and reboot tabs";
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_EQ(waitTicks, 120); // the 60-second VLAN wait, ticked through
    page->form().sendWorker().Join();

    // Exactly these requests reach the device, in this order, with its model's sizes.
    const std::vector<std::pair<int, int>> expected = {
        {8, 33}, {4, kLongWireless.count(type) ? 344 : 328}, {5, 4}, {13, kLongVlan.count(type) ? 26 : 10}};
    const auto configRequests = [&](const std::vector<nlohmann::json>& lines) {
        std::vector<std::pair<int, int>> seen;
        std::set<int> types;
        for (const nlohmann::json& line : lines) {
            if (line.value("dir", "") == "rx" && line.value("mac", "") == mac) {
                const int t = line.value("msg_type", 0);
                if ((t == 3 || t == 4 || t == 5 || t == 8 || t == 13) && types.insert(t).second) {
                    seen.emplace_back(t, line.value("data_len", 0));
                }
            }
        }
        return seen;
    };
    ASSERT_TRUE(Events().WaitFor([&](const auto& lines) { return configRequests(lines).size() == 4; }, 10s));
    EXPECT_EQ(configRequests(Events().Lines()), expected) << "type " << type;

    // The device restarts for the VLAN change and stops its heartbeats: the supervision (its
    // passes driven here) forgets it, and the next discovery reads its new report.
    ASSERT_TRUE(Events().WaitFor(
        [&](const auto&) {
            return Events().Count({{"event", "state"}, {"mac", mac}, {"what", "back"}}) == 1;
        },
        10s));
    for (int pass = 0; pass < 4; ++pass) {
        link->CheckManageApHeartbeat();
    }
    ap_info_stu stored;
    ASSERT_TRUE(DiscoverUntil(
        [&] {
            return store->GetApInfo(mac, stored) && stored.ssid() == "E2E-Yard" && stored.vlan_id() == 123;
        },
        40s))
        << "ssid " << stored.ssid() << ", vlan " << stored.vlan_id() << ", status " << stored.ap_status()
        << ", " << Events().Matching({{"event", "state"}, {"mac", mac}}).size() << " state events";
    EXPECT_EQ(stored.ap_name(), "E2E-Mast");
    EXPECT_EQ(stored.secure_mode(), 3); // WPA2-PSK
    EXPECT_EQ(stored.wpapsk_key_value(), "e2e-secret-key");
    EXPECT_EQ(stored.restart_en(), 1);
    EXPECT_EQ(stored.restart_type(), 0xFE);
    EXPECT_EQ(stored.restart_time(), 3 * 60 + 15);
    page->OnTimer(ManagementPageForm::kRefreshTimer);
    page->form().list().OnSearchTextChanged("E2E-Mast");
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.Text(list.rows()[0], DeviceField::Ssid), "E2E-Yard");
}

} // namespace
} // namespace cpe::e2e
