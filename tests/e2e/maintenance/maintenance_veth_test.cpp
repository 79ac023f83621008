// The system tool page over a veth pair (root only): it lists the namespace's adapter with its
// address, follows an address change on its next five-second tick, and in loopback mode marks
// the adapter that loopback mode leaves out.
#include "NamespacePair.h"
#include "StackFixture.h"
#include "pages/common/QtPageServices.h"
#include "pages/maintenance/CSystemToolDlg.h"
#include "shell/window/ShellLook.h"

#include <QLabel>
#include <QStandardItemModel>

namespace cpe::e2e {
namespace {

// The link is built but never started: the page only reads its adapters.
class SystemToolVethTest : public StackFixture {
protected:
    NamespacePair pair;

    void SetUp() override {
        StackFixture::SetUp();
        CreatePair(pair);
    }

    std::unique_ptr<CSystemToolDlg> OpenToolPage(bool loopback) {
        DeviceStackOptions options = StackOptions(loopback);
        options.link.timerThreads = false;
        OpenStack(std::move(options), false);
        PageServices services;
        services.adapters = pageLink;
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
    auto page = OpenToolPage(false);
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
    auto page = OpenToolPage(true);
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
