// The configuration dialog over a veth pair (root only): a new address moves the simulated
// device, which answers from its old address, and the list shows it at the new one.
#include "NamespacePair.h"
#include "config_page_fixture.h"
#include "pages/config/CIPSetDlg.h"
#include "shell/widgets/CIpAddressCtrl.h"
#include "shell/widgets/CTButtonPicture.h"

#include <QTableView>
#include <QTest>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// Adds a veth pair to the config page fixture; the simulator is started on the pair's B interface
// and with the pair's exec prefix, so the page reaches its devices over the pair rather than over
// loopback.
class ConfigVethTest : public ConfigPageFixture {
protected:
    NamespacePair pair;

    void SetUp() override {
        ConfigPageFixture::SetUp();
        // The pair is made only after the base SetUp has run, and each test gets a pair of its
        // own.
        CreatePair(pair);
    }
};

TEST_F(ConfigVethTest, ANewAddressGoesToTheOldOneAndTheDeviceIsListedAtTheNewOne) {
    StartSim(
        {"--interface", pair.InterfaceB(), "--addresses", "10.77.1.0/24", "--devices", "2", "--seed", "5"},
        pair.ExecPrefix());
    OpenPage(false);
    DeviceListForm& list = page->form().list();
    ASSERT_TRUE(DiscoverUntil([&] { return list.onlineCount() == 2; }, 30s));

    std::string mac, oldIp;
    // The hook runs inside OnCellClicked. It records the MAC before editing, so the MAC is the one
    // the device was discovered with. It then sets a new address in the same /24 with a wider
    // mask, clears the gateway and both DNS fields, and saves.
    onConfig = [&](CManagementConfigDlg& dialog) {
        mac = dialog.ipTab()->form().record().mac();
        oldIp = dialog.ipTab()->form().record().ip();
        dialog.ipTab()->address(IpControl::kIp)->setAddress({10, 77, 1, 200});
        dialog.ipTab()->address(IpControl::kMask)->setAddress({255, 255, 0, 0});
        dialog.ipTab()->address(IpControl::kGateway)->clear();
        dialog.ipTab()->address(IpControl::kDns1)->clear();
        dialog.ipTab()->address(IpControl::kDns2)->clear();
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        return dialog.result();
    };
    QAbstractItemModel* model = page->panel()->grid()->model();
    page->OnCellClicked(model->index(0, page->form().operateColumn()));
    // The MAC is empty only if the hook never ran, which means no configuration dialog opened for
    // row 0.
    ASSERT_FALSE(mac.empty());
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_EQ(waitTicks, 30); // the 15-second wait with rediscovery, ticked through
    // Join waits until the send worker has finished, so its traffic is over before the store is
    // polled for the new address.
    page->form().sendWorker().Join();

    ap_info_stu stored;
    // Discovery repeats for up to 40 s until the store holds this MAC at the new address; on
    // failure, the last stored address is printed.
    ASSERT_TRUE(
        DiscoverUntil([&] { return store->GetApInfo(mac, stored) && stored.ip() == "10.77.1.200"; }, 40s))
        << "stored at " << stored.ip();
    // The event log is refreshed before the queries below, so they see what the simulator logged
    // during the save.
    Events().Refresh();
    const auto requests = Events().Matching({{"dir", "rx"}, {"msg_type", 3}, {"mac", mac}});
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].value("data_len", 0), 22);
    const std::string payload = requests[0].value("payload", "");
    EXPECT_EQ(payload.substr(payload.size() - 2), "01"); // the address alone: the device restarts it
    // No type-13 request may arrive at all, and the simulator must log exactly one address change
    // for this device.
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 13}}), 0u);
    EXPECT_EQ(Events().Count({{"event", "state"}, {"mac", mac}, {"what", "address"}}), 1u);
}

} // namespace
} // namespace cpe::e2e
