/*
 * Shows the local network adapters in a read-only grid that refreshes on a timer, with a pager and
 * an adapter count below it. A SystemToolForm reads the adapters from the services, or an empty
 * source when none is set. The form fills its rows, and SyncView rebuilds the model from them. The
 * constructor fills the grid once before starting the refresh timer. After that, each tick runs
 * the form's OnTimer and then SyncView.
 */
#include "pages/maintenance/CSystemToolDlg.h"

#include "lang/language.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/translate_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

namespace cpe {
namespace {

// Without the link's adapter list the page shows none.
class NoAdapters final : public ILocalAdapterSource {
public:
    // Both lists are empty, so the page shows no rows and only its count.
    std::vector<LocalAdapter> GetLocalAdapters() override { return {}; }
    std::vector<LocalAdapter> LeftOutAdapters() override { return {}; }
};

ILocalAdapterSource& AdaptersOf(const PageServices& services) {
    static NoAdapters none;
    return services.adapters ? *services.adapters : none;
}

constexpr int kGridTop = 70;
constexpr int kRowHeight = 24;
constexpr int kFooterFromBottom = 50;
constexpr int kWideColumn = 300; // description and addresses

// Builds the CSS rgb() text used in the style sheets below.
QString Rgb(const QColor& c) {
    return QString("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

CSystemToolDlg::CSystemToolDlg(const ShellLook& look, PageServices services, CChildDlg* container)
    : CTDialog(container, Qt::Widget), look_(look), services_(std::move(services)) {
    setObjectName("page155");
    resize(container ? container->size() : QSize(915, 605));
    SetFillColor(look_.childBk);
    timers_ = std::make_unique<PageTimerSet>([this](int id) { OnTimer(id); }, this);
    form_ = std::make_unique<SystemToolForm>(AdaptersOf(services_));
    BuildControls(container);
    TranslateWindow(this);
    // The first fill and sync happen at once, so the grid is not empty until the first tick.
    form_->Fill();
    SyncView();
    timers_->StartTimer(SystemToolForm::kRefreshTimer, SystemToolForm::kRefreshPeriodMs, false);
}

void CSystemToolDlg::BuildControls(CChildDlg* container) {
    AddPageTitle(look_, CPE_TR("System tool"), this);
    const int margin = DeviceListPanel::kMargin;
    const auto& columns = SystemToolForm::Columns();
    model_ = new QStandardItemModel(0, static_cast<int>(columns.size()), this);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        model_->setHorizontalHeaderItem(c,
                                        new QStandardItem(Tr(columns[static_cast<std::size_t>(c)].header)));
    }
    grid_ = new QTableView(this);
    grid_->setObjectName("adapterList");
    grid_->setModel(model_);
    // With a 605-high page, bottom is 555 and the grid is 477 high (555 - 70 - 8), leaving the
    // footer row for the pager and count.
    const int bottom = height() - kFooterFromBottom;
    grid_->setGeometry(margin, kGridTop, width() - 2 * margin, bottom - kGridTop - 8);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->setWordWrap(false);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the columns fit the page
    grid_->setFont(look_.GridFont());
    grid_->horizontalHeader()->setFont(look_.GridTitleFont());
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setAccessibleName(Tr("System tool"));
    grid_->setStyleSheet(
        QString("QTableView { border: 1px solid %1; gridline-color: %1; background: white; }"
                "QHeaderView::section { background: %2; color: %3; border: none;"
                " border-right: 1px solid %1; border-bottom: 1px solid %1; padding: 4px; }")
            .arg(Rgb(look_.lineColor), Rgb(look_.gridTitleBkColor), Rgb(look_.gridTitleTextColor)));
    // On a page narrower than the table the two text columns give up the difference, so the
    // MAC and the addresses stay in view.
    int total = 0;
    // Sums every column's width and, separately, the widths of the wide columns, those at least
    // kWideColumn.
    int wide = 0;
    for (const AdapterColumn& column : columns) {
        total += column.width;
        wide += column.width >= kWideColumn ? column.width : 0;
    }
    // The excess is measured against the grid's inner width (both frame sides removed); it is 0
    // when the columns fit.
    const int excess = std::max(0, total - (grid_->width() - 2 * grid_->frameWidth()));
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const int width = columns[static_cast<std::size_t>(c)].width;
        // Only wide columns shrink, each in proportion to its width. With total 1000, inner 880
        // and wide columns 300 and 400, excess 120 gives 300 - 36000/700 = 249 and 400 - 48000/700
        // = 332. The division runs only for a wide column, so wide is then never 0.
        grid_->setColumnWidth(c, width >= kWideColumn ? width - excess * width / wide : width);
    }

    pager_ = new CTMultiPages(this);
    pager_->setObjectName("pager");
    pager_->setGeometry(margin, bottom, 400, 32);
    pager_->SetBackground(look_.childBk);
    pager_->setFont(look_.StaticFont());
    pager_->Setup(SystemToolForm::kPageId);
    // Without a container the pager is built but its choice goes nowhere.
    if (container) {
        connect(pager_, &CTMultiPages::pageChosen, container, &CChildDlg::OnPageChosen);
    }

    count_ = new QLabel(this);
    count_->setObjectName("adapterCount");
    count_->setFont(look_.StaticFont());
    count_->setStyleSheet(QString("color: %1").arg(Rgb(look_.staticTextNumberColor)));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned in a 260-wide box that ends at the right margin.
    count_->setGeometry(width() - margin - 260, bottom + 4, 260, 24);
}

void CSystemToolDlg::OnTimer(int id) {
    form_->OnTimer(id);
    SyncView();
}

void CSystemToolDlg::SyncView() {
    // The model is rebuilt from scratch on each sync instead of being updated row by row.
    model_->removeRows(0, model_->rowCount());
    for (const AdapterRow& row : form_->rows()) {
        QList<QStandardItem*> items;
        for (const std::string* text : {&row.id, &row.description, &row.mac, &row.addresses}) {
            auto* item = new QStandardItem(QString::fromStdString(*text));
            item->setTextAlignment(Qt::AlignCenter);
            // Left-out adapters are drawn in textUnlineColor so they stand apart from the rest.
            item->setForeground(row.leftOut ? look_.textUnlineColor : look_.gridTextColor);
            item->setToolTip(Tr("Interface") + ": " + QString::fromStdString(row.name));
            // Enabled only: cells can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            items.push_back(item);
        }
        model_->appendRow(items);
    }
    count_->setText(QString::fromStdString(form_->CountText()));
}

} // namespace cpe
