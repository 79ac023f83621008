// The system tool page over a veth pair (root only): it lists the namespace's adapter with its
// address, follows an address change on its next five-second tick, and in loopback mode marks
// the adapter that loopback mode leaves out.
#include "NamespacePair.h"
#include "engine/PageLinkAdapter.h"
#include "link/AcTransmitManage.h"
#include "pages/maintenance/CSystemToolDlg.h"

#include <QLabel>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace cpe::e2e {
namespace {

class NoStore final : public IDeviceStore {
public:
    bool SaveApInfo(const ap_info_stu&) override { return true; }
    bool UpdateApUpTime(std::string_view, std::string_view, std::uint32_t) override { return true; }
    bool SetApStatus(std::string_view, int) override { return true; }
    bool MarkApUpgrading(std::string_view) override { return true; }
    bool DeleteApInfo(std::string_view) override { return true; }
    void SaveOtherApInfo(std::span<const std::uint8_t>) override {}
    bool GetAllApMac(std::vector<std::string>&) override { return true; }
};

class SystemToolVethTest : public ::testing::Test {
protected:
    NamespacePair pair;
    NoStore devices;

    void SetUp() override {
        std::string why;
        if (!NamespacePair::Available(why)) {
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(pair.Create({}, why)) << why;
    }

    std::unique_ptr<CSystemToolDlg> Page(AcTransmitManage& link, PageLinkAdapter& adapter) {
        (void)link;
        PageServices services;
        services.adapters = &adapter;
        return std::make_unique<CSystemToolDlg>(ShellLook{}, services, nullptr);
    }
    // Row of the test namespace's end of the pair, or -1.
    static int RowOf(QStandardItemModel* model, const std::string& name) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 1).data(Qt::ToolTipRole).toString().endsWith(QString::fromStdString(name))) {
                return r;
            }
        }
        return -1;
    }
};

TEST_F(SystemToolVethTest, ListsTheAdapterAndFollowsAnAddressChangeOnTheNextTick) {
    LinkOptions options;
    options.timerThreads = false;
    AcTransmitManage link(devices, options);
    PageLinkAdapter adapter(link);
    auto page = Page(link, adapter);
    QStandardItemModel* model = page->model();
    const int row = RowOf(model, pair.InterfaceA());
    ASSERT_GE(row, 0);
    EXPECT_EQ(model->index(row, 3).data().toString(), "10.77.0.1");
    EXPECT_TRUE(model->index(row, 1).data().toString().contains(QString::fromStdString(pair.InterfaceA())));
    EXPECT_EQ(page->countLabel()->text(), QString("Adapter count:%1").arg(model->rowCount()));

    ASSERT_EQ(RunCommand({"ip", "addr", "add", "10.88.0.1/24", "dev", pair.InterfaceA()}), 0);
    ASSERT_EQ(RunCommand({"ip", "addr", "del", "10.77.0.1/16", "dev", pair.InterfaceA()}), 0);
    EXPECT_EQ(model->index(row, 3).data().toString(), "10.77.0.1"); // until the tick
    page->OnTimer(SystemToolForm::kRefreshTimer);
    const int moved = RowOf(model, pair.InterfaceA());
    ASSERT_GE(moved, 0);
    EXPECT_EQ(model->index(moved, 3).data().toString(), "10.88.0.1");

    ASSERT_EQ(RunCommand({"ip", "addr", "add", "10.89.0.1/24", "dev", pair.InterfaceA()}), 0);
    page->OnTimer(SystemToolForm::kRefreshTimer);
    EXPECT_EQ(model->index(RowOf(model, pair.InterfaceA()), 3).data().toString(), "10.88.0.1--10.89.0.1");
}

TEST_F(SystemToolVethTest, LoopbackModeListsLoAndMarksTheAdapterItLeavesOut) {
    LinkOptions options;
    options.timerThreads = false;
    options.loopback = true;
    AcTransmitManage link(devices, options);
    PageLinkAdapter adapter(link);
    auto page = Page(link, adapter);
    QStandardItemModel* model = page->model();
    ASSERT_GE(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 3).data().toString(), "127.0.0.1");
    EXPECT_EQ(page->countLabel()->text(), "Adapter count:1");
    const int row = RowOf(model, pair.InterfaceA());
    ASSERT_GT(row, 0);
    EXPECT_TRUE(model->index(row, 1).data().toString().endsWith("not used in loopback mode"));
    EXPECT_EQ(model->index(row, 3).data().toString(), "10.77.0.1");
}

} // namespace
} // namespace cpe::e2e
