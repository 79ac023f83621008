/*
 * Shows the access-point survey in a grid fed by SurveyListModel, while BridgeSurveyForm holds the
 * behaviour. Each click, header click and timer tick goes to the form first and then to Sync. Sync
 * resets the model and, while the form scans, swaps the refresh button for the scanning animation
 * and label. It also reports whether Next may be enabled. The page owns the timer set that drives
 * the form's survey ticks through OnTimer.
 */
#include "pages/bridge/CBridgeSearcgAPDlg.h"

#include "forms/bridge/survey_texts.h"
#include "lang/language.h"
#include "pages/bridge/SurveyListModel.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTPicture.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace cpe {
namespace {

constexpr int kMargin = 10;
constexpr int kGridTop = 40;
constexpr int kRowHeight = 24;
constexpr QSize kSignalSize(30, 16);

// Loads one skin bitmap per signal level, 0 to kSignalImageCount - 1, with white made transparent.
// A missing file stays a null pixmap in its slot, so the indexes still match the signal levels.
SurveyListModel::SignalImages LoadSignalImages(const ShellLook& look) {
    SurveyListModel::SignalImages images;
    for (int i = 0; i < kSignalImageCount; ++i) {
        QPixmap mark(look.Skin(QString("singal_strength%1.bmp").arg(i).toUtf8().constData()));
        if (!mark.isNull()) {
            mark.setMask(mark.createMaskFromColor(Qt::white));
        }
        images[static_cast<std::size_t>(i)] = mark;
    }
    return images;
}

} // namespace

CBridgeSearcgAPDlg::CBridgeSearcgAPDlg(const ShellLook& look, ISurveyStore& store, IPageLink& link,
                                       ISurveyRequester& requester, QWidget* parent)
    : QWidget(parent), look_(look) {
    setObjectName("page149");
    resize(kSize);
    // The timers are built before the form because the form takes them by reference. Each tick
    // comes back through OnTimer, so Sync follows the form's change.
    timers_ = std::make_unique<PageTimerSet>([this](int id) { OnTimer(id); }, this);
    form_ = std::make_unique<BridgeSurveyForm>(store, link, requester, *timers_);
    MakeDialogLabel(look_, CPE_TR("SearchOtherAP"), QRect(kMargin, 8, 300, 24), this)
        ->setObjectName("label1073");
    refresh_ = new CTButtonPicture(this);
    refresh_->setObjectName("button1003");
    const QString normal = look_.Skin("btn_update_normal.bmp");
    const QString down = look_.Skin("btn_update_down.bmp");
    refresh_->SetImages(normal, down, down, normal);
    refresh_->setGeometry(width() - kMargin - 24, 8, 24, 24);
    refresh_->setAccessibleName(Tr("Refresh"));
    refresh_->setToolTip(Tr("Refresh"));
    // A click starts a fresh survey even after the first one has run.
    connect(refresh_, &QAbstractButton::clicked, this, &CBridgeSearcgAPDlg::StartSurvey);
    BuildGrid();
    BuildScanning();
}

CBridgeSearcgAPDlg::~CBridgeSearcgAPDlg() {
    // Members such as form_ are destroyed before QWidget deletes its children. Detaching the model
    // first keeps the grid from reading rows through a form that is already gone.
    grid_->setModel(nullptr);
}

void CBridgeSearcgAPDlg::BuildGrid() {
    // The model reads rows straight from the form, so it has to be reset through Reload after
    // every form change.
    model_ = new SurveyListModel(*form_, LoadSignalImages(look_), look_.gridTextColor, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grid1015");
    grid_->setModel(model_);
    // With kSize 700 x 330, the grid is 680 wide and 280 high, starting 40 px down, under the
    // title.
    grid_->setGeometry(kMargin, kGridTop, width() - 2 * kMargin, height() - kGridTop - kMargin);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->setWordWrap(false);
    grid_->setFont(look_.GridFont());
    grid_->horizontalHeader()->setFont(look_.GridTitleFont());
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setIconSize(kSignalSize);
    // Ticks go through OnCellClicked and the form, not through editing or selection in the view.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setStyleSheet(GridStyle(look_));
    grid_->setAccessibleName(Tr("SearchOtherAP"));
    // A column is never narrower than its title, and the security column holds its longest text.
    const QFontMetrics titles(look_.GridTitleFont());
    const QFontMetrics cells(look_.GridFont());
    constexpr int kPadding = 2 * 4 + 12;
    const auto& columns = SurveyColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // A title measured with padding wins over a narrower declared width. For example, a column
        // declared 60 wide whose title measures 70 px gets 90 px.
        int width = std::max(columns[c].width, titles.horizontalAdvance(Tr(columns[c].header)) + kPadding);
        // Only the security column is widened to fit kOtherSurveySecurity and every
        // kSurveySecurityTexts entry. It is found by its sort key, and the tick column is excluded
        // in case it shares that key.
        if (columns[c].sortKey == kSurveyBySecureMode && c != BridgeSurveyForm::kCheckColumn) {
            width = std::max(width, cells.horizontalAdvance(kOtherSurveySecurity) + kPadding);
            for (const char* text : kSurveySecurityTexts) {
                width = std::max(width, cells.horizontalAdvance(text) + kPadding);
            }
        }
        grid_->setColumnWidth(static_cast<int>(c), width);
    }
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CBridgeSearcgAPDlg::OnHeaderClicked);
    connect(grid_, &QTableView::clicked, this, &CBridgeSearcgAPDlg::OnCellClicked);
}

void CBridgeSearcgAPDlg::BuildScanning() {
    animation_ = new CTPicture(this);
    animation_->setObjectName("animation1140");
    animation_->Load(look_.Skin("wait_search.gif"));
    animation_->setAlignment(Qt::AlignCenter);
    // The animation and the label are centred vertically on the grid and sit side by side. At 700
    // px wide, the 30 px animation spans x 270 to 300 and the label starts at x 306.
    const int middle = grid_->geometry().center().y();
    animation_->setGeometry(width() / 2 - 80, middle - 15, 30, 30);
    // Both start hidden; Sync shows them only while the form scans.
    animation_->hide();
    scanning_ = new QLabel(Tr("Scanning..."), this);
    scanning_->setObjectName("label1141");
    scanning_->setFont(look_.StaticFont());
    scanning_->setGeometry(width() / 2 - 44, middle - 12, 160, 24);
    scanning_->hide();
}

void CBridgeSearcgAPDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first display surveys; coming back from the next page keeps the list.
    if (!surveyed_) {
        StartSurvey();
    }
}

void CBridgeSearcgAPDlg::StartSurvey() {
    // The flag is set before the form starts, so a later show after Back does not survey again,
    // even when the survey came from the refresh button.
    surveyed_ = true;
    form_->StartSurvey();
    Sync();
}

std::string CBridgeSearcgAPDlg::TickedApMac() const {
    return form_->TickedApMac();
}

void CBridgeSearcgAPDlg::OnTimer(int id) {
    form_->OnTimer(id);
    Sync();
}

void CBridgeSearcgAPDlg::OnHeaderClicked(int column) {
    form_->OnHeaderClicked(column);
    Sync();
}

void CBridgeSearcgAPDlg::OnCellClicked(const QModelIndex& index) {
    // A click on empty grid space gives an invalid index and is dropped, so the form never
    // receives row -1.
    if (index.isValid()) {
        form_->OnCellClicked(index.row(), index.column());
        Sync();
    }
}

void CBridgeSearcgAPDlg::Sync() {
    // The model is reset first, so the grid holds the form's current rows before the scanning
    // widgets change.
    model_->Reload();
    const bool scanning = form_->scanning();
    animation_->setVisible(scanning);
    scanning_->setVisible(scanning);
    refresh_->setVisible(!scanning);
    // The animation runs only while the form scans and is stopped otherwise.
    if (scanning) {
        animation_->Draw();
    } else {
        animation_->Stop();
    }
    // The signal goes out when Next's state changes, and also on every sync while scanning. So
    // during a survey the wizard hears the state again even when it is unchanged.
    if (form_->nextEnabled() != nextEnabled_ || scanning) {
        nextEnabled_ = form_->nextEnabled();
        emit nextEnabledChanged(nextEnabled_);
    }
}

} // namespace cpe
