/*
 * Tests DeviceListModel, the Qt item model over a DeviceListForm built on fakes with the status
 * page's columns, and also the placement helper for message boxes. The model takes the form's rows
 * only on Reload, so each test refreshes the form first and reloads after. Stored rows come first,
 * then the link's searched rows, and roles such as colour, editability and decoration tell the two
 * apart. QAbstractItemModelTester watches the model throughout and stops the test at the first
 * breach of the model contract.
 */
#include "forms/status/status_columns.h"
#include "pages/common/DeviceListModel.h"
#include "pages/common/QtPageServices.h"
#include "unit/forms/status_fakes.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace cpe {
namespace {

using namespace cpe::test;

class DeviceListModelTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    DeviceListForm form{store, link, StatusListColumns()};
    // The first colour is the text colour of stored rows and the grey one is for searched rows;
    // the pixmap is the column-13 decoration, which only stored rows get.
    DeviceListModel model{form, {QColor(1, 2, 3), QColor(142, 142, 142)}, Picture()};
    // Declared after the model, so the tester is built after it and destroyed before it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    static QPixmap Picture() {
        QPixmap picture(50, 16);
        picture.fill(Qt::red);
        return picture;
    }
};

TEST_F(DeviceListModelTest, StoredAndSearchedRowsWithTheirRoles) {
    store.rows = {Device(1), Device(2, 5, 1, 0)};
    link.searched = {Device(3)};
    form.RefreshCurrentPage();
    model.Reload();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 14);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), "IP");
    EXPECT_EQ(model.index(0, 4).data().toString(), "10.0.0.2");
    EXPECT_EQ(model.index(0, 1).data().toString(), "1");
    // kItemDataRole gives 1, 0 and 10 for the three rows while the display text is the device
    // number, so role and text come from separate values.
    EXPECT_EQ(model.index(0, 1).data(DeviceListModel::kItemDataRole).toInt(), 1);
    EXPECT_EQ(model.index(1, 1).data(DeviceListModel::kItemDataRole).toInt(), 0);
    EXPECT_EQ(model.index(2, 1).data(DeviceListModel::kItemDataRole).toInt(), 10);
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.index(0, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(model.index(2, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(142, 142, 142));
    EXPECT_FALSE(model.index(0, 13).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.index(2, 13).data(Qt::DecorationRole).isNull());
    // The name column 2 is editable only on stored rows; column 3 is never editable.
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(2, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.index(0, 7).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);

    // The check state changes with no further Reload in between.
    form.OnCheckClicked(1);
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(DeviceListModelTest, NameEditGoesToTheCallbackOnlyForStoredRows) {
    store.rows = {Device(1)};
    link.searched = {Device(3)};
    form.RefreshCurrentPage();
    model.Reload();
    std::vector<std::pair<int, QString>> edits;
    model.SetNameEdited([&](int row, const QString& name) { edits.emplace_back(row, name); });
    // setData succeeds only for the name column of a stored row, and only that call reaches the
    // callback, with the row and the new text.
    EXPECT_TRUE(model.setData(model.index(0, 2), "new"));
    EXPECT_FALSE(model.setData(model.index(1, 2), "new"));
    EXPECT_FALSE(model.setData(model.index(0, 3), "new"));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].second, "new");
}

// The Set IP dialog's refusals appear beside the dialog, never over its fields.
TEST(MessageBoxPlaceTest, BesideTheOpenDialog) {
    // Boxes keep an 8-pixel gap. Below: dialog bottom 399 + 8 = 407, x = centre 649 − 150 = 499.
    // Above: 400 − 120 − 8 = 272. Right: 599 + 8 = 607, y = centre 379 − 60 = 319. In the last
    // case x 1199 is clamped to 1366 − 300 = 1066.
    const QRect screen(0, 0, 1366, 768);
    const QSize box(300, 120);
    struct Case {
        const char* what;
        QRect dialog;
        QPoint expected;
    } cases[] = {
        {"below", QRect(400, 100, 500, 300), QPoint(499, 407)},
        {"above when below has no room", QRect(400, 400, 500, 300), QPoint(499, 272)},
        {"to the right when neither has", QRect(100, 50, 500, 660), QPoint(607, 319)},
        {"kept on the screen", QRect(1200, 100, 300, 200), QPoint(1066, 307)},
    };
    for (const Case& c : cases) {
        const QPoint at = MessageBoxPlace(c.dialog, box, screen);
        EXPECT_EQ(at, c.expected) << c.what;
        EXPECT_FALSE(QRect(at, box).intersects(c.dialog)) << c.what;
        EXPECT_TRUE(screen.contains(QRect(at, box))) << c.what;
    }
}

} // namespace
} // namespace cpe
