/*
 * Builds the controls shared by device list pages onto the page and keeps them in step with a
 * DeviceListForm. Each control's signal calls one form method, then emits listChanged; the page
 * answers by calling Sync, which reloads the model, refits the columns and copies sort, pager,
 * online count, notice and search text back from the form. Controls are placed by absolute
 * geometry, recomputed from the page size on every resize through an event filter on the page.
 * Column widths start from wanted and minimum values fixed at build time and are widened per page
 * by the longest shown text before the fitting helpers share out the grid's width.
 */
#include "pages/common/DeviceListPanel.h"

#include "forms/common/list_export.h"
#include "lang/language.h"
#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/window/CChildDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace cpe {
namespace {

// With a page height of 605 the footer row sits at 555, and the grid runs from 110 for 605 - 110 -
// 64 = 431 pixels, ending at 541.
constexpr int kRowHeight = 24;
constexpr int kSearchWidth = 200;
constexpr int kExportWidth = 80;
constexpr int kButtonGap = 8;
constexpr int kFooterFromBottom = 50;
constexpr int kGridTop = 110;
constexpr int kGridBottomGap = 64;
// The notice sits in the title's row, right of the longest page title.
constexpr int kNoticeLeft = 300;
constexpr int kNoticeTop = 18;
constexpr int kNoticeHeight = 26;

// Text columns in these fields get a minimum equal to their widest shown text in FitColumns, so
// they are never cut.
bool IsIdentityField(DeviceField field) {
    return field == DeviceField::Mac || field == DeviceField::Ip || field == DeviceField::Type ||
           field == DeviceField::Version;
}

QString Rgb(const QColor& c) {
    // Alpha is dropped; style sheet colours are always opaque.
    return QString("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

QString GridStyle(const ShellLook& look) {
    // %1 appears three times so the frame, the grid lines and the header section borders share the
    // line colour.
    return QString("QTableView { border: 1px solid %1; gridline-color: %1; background: white; }"
                   "QHeaderView::section { background: %2; color: %3; border: none;"
                   " border-right: 1px solid %1; border-bottom: 1px solid %1; padding: 4px; }")
        .arg(Rgb(look.lineColor), Rgb(look.gridTitleBkColor), Rgb(look.gridTitleTextColor));
}

DeviceListPanel::DeviceListPanel(const ShellLook& look, DeviceListForm& form, int pageId,
                                 CChildDlg* container, Look options, QWidget* page)
    : QObject(page), look_(look), form_(form), page_(page), services_(options.services) {
    // An empty title adds no title label.
    if (*options.title) {
        AddPageTitle(look_, options.title, page_);
    }
    BuildSearch();
    BuildExport();
    BuildGrid(options);
    BuildFooter(pageId, container);
    notice_ = new QLabel(page_);
    notice_->setObjectName("notice");
    notice_->setProperty("cpeKeepText", true); // told already translated
    notice_->setFont(look_.StaticFont());
    notice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    notice_->hide();
    // Relayout dereferences every control, so it must follow the builds and the notice label; the
    // filter goes in last so no resize can relayout before the controls exist.
    Relayout();
    page_->installEventFilter(this);
}

bool DeviceListPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the page trigger layout; the event is never consumed.
    if (watched == page_ && event->type() == QEvent::Resize) {
        Relayout();
    }
    return QObject::eventFilter(watched, event);
}

void DeviceListPanel::Relayout() {
    const int width = page_->width(), height = page_->height();
    const int bottom = height - kFooterFromBottom;
    // The search box is right-aligned and the export button sits left of it: at width 915 the
    // search starts at 915 - 24 - 200 = 691 and the export button at 691 - 8 - 80 = 603.
    search_->setGeometry(width - kMargin - kSearchWidth, kButtonRowTop + 2, kSearchWidth, 26);
    if (export_) {
        export_->setGeometry(search_->x() - kButtonGap - kExportWidth, kButtonRowTop, kExportWidth, 30);
    }
    grid_->setGeometry(kMargin, kGridTop, width - 2 * kMargin, height - kGridTop - kGridBottomGap);
    sizeLabel_->setGeometry(kMargin, bottom + 4, 130, 24);
    pageSize_->setGeometry(kMargin + 134, bottom + 2, 64, 28);
    refresh_->setGeometry(kMargin + 206, bottom + 4, 24, 24);
    pager_->setGeometry(kMargin + 240, bottom, 400, 32);
    online_->setGeometry(width - kMargin - kSearchWidth, bottom + 4, kSearchWidth, 24);
    // The width clamps at 0 on pages narrower than kMargin plus kNoticeLeft; at width 915 it is
    // 915 - 24 - 300 = 591.
    noticeWidth_ = std::max(0, width - kMargin - kNoticeLeft);
    notice_->setGeometry(kNoticeLeft, kNoticeTop, noticeWidth_, kNoticeHeight);
    // The new width changes both the notice's elision and the grid's room for columns.
    SyncNotice();
    FitColumns();
}

void DeviceListPanel::ShowNotice(const QString& text, bool failure) {
    // The form keeps the notice, with confirmed as the inverse of failure, so any later Sync that
    // reads the form shows it again.
    form_.SetNotice({text.toStdString(), !failure});
    SyncNotice();
}

void DeviceListPanel::SyncNotice() {
    const DeviceListForm::Notice& notice = form_.notice();
    const QString text = QString::fromStdString(notice.text);
    // Empty text hides the label; with noticeWidth_ at 0, before the first layout or on a very
    // narrow page, the text is set without elision.
    notice_->setVisible(!text.isEmpty());
    // A notice longer than its line keeps its start (the count) and ends in an ellipsis; the
    // tooltip holds all of it.
    notice_->setText(noticeWidth_ > 0 ? notice_->fontMetrics().elidedText(text, Qt::ElideRight, noticeWidth_)
                                      : text);
    notice_->setToolTip(text);
    // Confirmed notices use the online colour, others the failure colour.
    const QColor colour = notice.confirmed ? look_.textOnlineColor : look_.textFailColor;
    notice_->setStyleSheet(QString("color: %1").arg(Rgb(colour)));
}

void DeviceListPanel::BuildSearch() {
    search_ = new QLineEdit(page_);
    search_->setObjectName("searchEdit");
    search_->setFont(look_.StaticFont());
    search_->setPlaceholderText(Tr("Search"));
    search_->setAccessibleName(Tr("Search"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each keystroke filters the list in the form and triggers a full page sync.
        form_.OnSearchTextChanged(text.toStdString());
        Changed();
    });
}

void DeviceListPanel::BuildExport() {
    // Without services no button is made and export_ stays null, which Relayout checks.
    if (!services_) {
        return;
    }
    export_ = MakeDialogButton(look_, CPE_TR("Export"), {}, page_);
    export_->setObjectName("exportButton");
    export_->setToolTip(Tr(CPE_TR("Save the whole list, as the search shows it, as a CSV file")));
    connect(export_, &QAbstractButton::clicked, this, &DeviceListPanel::OnExportClicked);
}

void DeviceListPanel::OnExportClicked() {
    const QString path = services_->SaveFile(page_, Tr(CPE_TR("Export")), Tr(CPE_TR("CSV files (*.csv)")));
    // An empty path from the dialog writes nothing and shows no message.
    if (path.isEmpty()) {
        return;
    }
    // QFile::encodeName turns the path into the local 8-bit file name encoding for the std::string
    // interface.
    const ExportOutcome outcome = ExportList(form_, QFile::encodeName(path).toStdString());
    OperatorMessageBox ownMessages(page_);
    // The page's message service is used when it has one, otherwise a box parented to the page
    // that lives only for this call; a failed write shows a warning icon.
    IOperatorMessages& messages = services_->messages ? *services_->messages : ownMessages;
    messages.ShowMessage(outcome.message, outcome.written ? MessageIcon::None : MessageIcon::Warning, true);
}

void DeviceListPanel::BuildGrid(const Look& options) {
    // Aggregate initialisation sets the text and offline colours; statusOnline stays invalid
    // unless the option asks for it, which makes status cells fall back to the text colour.
    DeviceListModel::Colours colours{look_.gridTextColor, look_.textUnlineColor};
    colours.statusFail = look_.textFailColor;
    if (options.statusInOnlineColour) {
        colours.statusOnline = look_.textOnlineColor;
    }
    model_ = new DeviceListModel(form_, colours, options.picture, this);
    model_->SetEditableNames(options.editableNames);
    grid_ = new QTableView(page_);
    grid_->setObjectName("deviceList");
    grid_->setModel(model_);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->setWordWrap(false);
    grid_->setFont(look_.GridFont());
    grid_->horizontalHeader()->setFont(look_.GridTitleFont());
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setAccessibleName(Tr("Column headers"));
    grid_->setCornerButtonEnabled(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setStyleSheet(GridStyle(look_));
    grid_->setAccessibleName(Tr(*options.title ? options.title : "Device list"));
    // A column wants its table width, and never less than its whole title with the sort
    // indicator beside it: no title is ever cut. Text columns give up width above that so the
    // row fits the grid where it can; cut cell texts keep their whole text in the tooltip.
    const QFontMetrics titleMetrics(look_.GridTitleFont());
    // 2 × 4 + 18 = 26 pixels: a title 60 pixels wide needs 86, so a column declared 70 wide wants
    // 86.
    constexpr int kTitleRoom = 2 * 4 + 18; // the section's padding and the indicator
    for (const ListColumn& column : form_.columns()) {
        const int title = *column.header ? titleMetrics.horizontalAdvance(Tr(column.header)) + kTitleRoom : 0;
        wanted_.push_back(std::max(column.width, title));
        // A text column gives up at most a fifth of its width, and never part of its title.
        constexpr int kKeptPercent = 80;
        // A text column wanting 200 with an 86-pixel title keeps max(86, 160) = 160; other kinds
        // keep their whole wanted width.
        minimum_.push_back(column.kind == CellKind::Text
                               ? std::max(title, wanted_.back() * kKeptPercent / 100)
                               : wanted_.back());
    }
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The form handles the click and chooses the sort; Sync then shows its column and
        // direction as the indicator.
        form_.OnHeaderClicked(column);
        Changed();
    });
    // A signal-to-signal connection: cell clicks reach the page through the panel's cellClicked.
    connect(grid_, &QTableView::clicked, this, &DeviceListPanel::cellClicked);
}

void DeviceListPanel::FitColumns() {
    // The 2 pixels are the frame's two sides; the scroll bar's width is always reserved, shown or
    // not, so a 867-pixel grid with a 17-pixel bar leaves 848.
    const int available = grid_->width() - 2 - grid_->verticalScrollBar()->sizeHint().width();
    // A text column wants its longest text on the page whole as well; where the grid is wide
    // enough it gets it, where it is not the text columns give up width as before.
    const QFontMetrics cellMetrics(look_.GridFont());
    constexpr int kCellRoom = 12; // the cell's margins
    // Working on copies keeps one page's text widths out of the build-time values, so a later page
    // with shorter texts can shrink again.
    std::vector<int> wanted = wanted_, minimum = minimum_;
    std::vector<bool> text;
    const auto& columns = form_.columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        text.push_back(columns[c].kind == CellKind::Text);
        for (const DeviceRow& row : form_.rows()) {
            // A row with fewer cells than columns is skipped for the missing columns.
            if (text.back() && c < row.cells.size()) {
                const int whole = cellMetrics.horizontalAdvance(CellText(row.cells[c])) + kCellRoom;
                wanted[c] = std::max(wanted[c], whole);
            }
        }
        // The texts that identify a device are never cut; the others give up width first.
        if (text.back() && IsIdentityField(columns[c].field)) {
            minimum[c] = wanted[c];
        }
    }
    const std::vector<int> widths =
        GrowTextColumns(FitColumnWidths(wanted, minimum, available), text, available);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        grid_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    }
}

void DeviceListPanel::BuildFooter(int pageId, CChildDlg* container) {
    auto* sizeLabel = new QLabel(Tr("Each page number"), page_);
    sizeLabel_ = sizeLabel;
    sizeLabel->setObjectName("pageSizeLabel");
    sizeLabel->setFont(look_.StaticFont());
    pageSize_ = new QComboBox(page_);
    pageSize_->setObjectName("pageSize");
    // Each entry also carries its size as item data; the form tracks the choice by index, so this
    // order must match the form's list of sizes.
    for (int n : kPageSizes) {
        pageSize_->addItem(QString::number(n), n);
    }
    pageSize_->setCurrentIndex(form_.pageSizeIndex());
    pageSize_->setAccessibleName(Tr("Each page number"));
    sizeLabel->setBuddy(pageSize_);
    // activated fires only on the operator's own picks, so programmatic index changes do not reach
    // the form.
    connect(pageSize_, &QComboBox::activated, this, [this](int index) {
        form_.OnPageSizeChanged(index);
        Changed();
    });

    refresh_ = new CTButtonPicture(page_);
    refresh_->setObjectName("button1074");
    const QString normal = look_.Skin("btn_update_normal.bmp");
    const QString down = look_.Skin("btn_update_down.bmp");
    refresh_->SetImages(normal, down, down, normal);
    refresh_->setAccessibleName(Tr("Refresh"));
    refresh_->setToolTip(Tr("Refresh"));
    connect(refresh_, &QAbstractButton::clicked, this, [this] {
        form_.RefreshCurrentPage();
        Changed();
    });

    pager_ = new CTMultiPages(page_);
    pager_->setObjectName("pager");
    pager_->SetBackground(look_.childBk);
    pager_->setFont(look_.StaticFont());
    pager_->Setup(pageId);
    // Without a container the bar's page choices are not forwarded anywhere.
    if (container) {
        connect(pager_, &CTMultiPages::pageChosen, container, &CChildDlg::OnPageChosen);
    }

    online_ = new QLabel(page_);
    online_->setObjectName("onlineCount");
    online_->setFont(look_.StaticFont());
    online_->setStyleSheet(QString("color: %1").arg(Rgb(look_.staticTextNumberColor)));
    online_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DeviceListPanel::Changed() {
    emit listChanged(); // the page syncs its whole view, this panel included, once
}

void DeviceListPanel::Sync() {
    // The model is reset first, then the columns are refitted to the current page's texts.
    model_->Reload();
    FitColumns();
    grid_->horizontalHeader()->setSortIndicator(
        form_.sortColumn(), form_.shownAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    pager_->SetPages(form_.pageCount(), form_.barPage());
    online_->setText(QString::fromStdString(form_.OnlineCountText()));
    SyncNotice();
    // The box is rewritten only when it differs, with signals blocked, so textChanged does not
    // search again and loop back into Sync, and typing in the box is not disturbed.
    if (search_->text().toStdString() != form_.searchText()) {
        const QSignalBlocker blocker(search_);
        search_->setText(QString::fromStdString(form_.searchText()));
    }
}

void DeviceListPanel::SetControlsEnabled(bool enabled) {
    // The refresh and export buttons and the page bar stay as they are.
    search_->setEnabled(enabled);
    grid_->setEnabled(enabled);
    pageSize_->setEnabled(enabled);
}

} // namespace cpe
