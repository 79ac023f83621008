/*
 * Runs the frameless main window. The constructor builds the caption buttons, the help and tray
 * menus and the tray icon, then the navigation menu and the page container, wires the menu to the
 * container, restores a saved size and lays out the chrome. After that, LayoutChrome runs on each
 * resize and state change, keeping the caption buttons on the right edge, the container filling
 * the growth and the size grip in the corner. paintEvent stretches the skin's background to fit a
 * larger window. Presses near the edges become system resizes, and every way of ending the dialog
 * passes through done, which saves the size first.
 */
#include "shell/window/CApplicationDlg.h"

#include "core/ProfileFile.h"
#include "core/Settings.h" // LeadingInt
#include "lang/help_address.h"
#include "lang/language.h"
#include "shell/forms/dialog_units.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/skin_assets.h"
#include "shell/window/CAboutDlg.h"
#include "shell/window/CMenuDlg.h"
#include "shell/window/translate_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>

namespace cpe {
namespace {

// Maps the four help commands to their language keys. Any other value gives null, which
// OnHelpCommand treats as an unknown command and opens nothing.
const char* UrlKey(int command) {
    switch (command) {
    case CApplicationDlg::kProduct:
        return "Product_url";
    case CApplicationDlg::kSupport:
        return "Support_url";
    case CApplicationDlg::kContact:
        return "Contact_url";
    case CApplicationDlg::kHelp:
        return "Help_url";
    default:
        return nullptr;
    }
}

// Gives the translated address text for a command. Unknown values fall to the help entry, so
// callers check UrlKey first.
QString UrlText(int command) {
    switch (command) {
    case CApplicationDlg::kProduct:
        return Qs(TranslateText("Product_url"));
    case CApplicationDlg::kSupport:
        return Qs(TranslateText("Support_url"));
    case CApplicationDlg::kContact:
        return Qs(TranslateText("Contact_url"));
    default:
        return Qs(TranslateText("Help_url"));
    }
}

// One style sheet shared by the help menu, the tray menu and the caption band's context menu.
const char* kMenuStyle =
    "QMenu { background: white; border: 1px solid rgb(215,215,215); padding: 4px; }"
    "QMenu::item { padding: 6px 24px 6px 8px; color: rgb(33,37,41); border-radius: 4px; }"
    "QMenu::item:selected { background: rgb(252,233,219); }"
    "QMenu::icon { padding-left: 8px; }"
    "QMenu::separator { height: 1px; background: rgb(215,215,215); margin: 4px 8px; }";

// The caption buttons, from the window's right edge in dialog units: help, minimise, maximise, close.
struct CaptionPlace {
    int id;
    int x; // the left edge at the default width
};
// All caption x positions are measured at this width; LayoutChrome adds however much wider the
// window is.
constexpr int kDefaultWidthDlu = 704;
constexpr int kContainerWidthDlu = 610, kContainerHeightDlu = 372;
constexpr CaptionPlace kHelpPlace{1001, 628}, kMinPlace{1002, 647}, kMaxPlace{1003, 666},
    kClosePlace{1000, 684};

// Section of the size file that holds the Width, Height and Maximized keys.
constexpr std::string_view kSizeSection = "Window";

} // namespace

// Taking the larger of the two heights means the container, placed at the band's bottom edge,
// always fits inside the default window.
QSize CApplicationDlg::DefaultSize() {
    // The container hangs 86 pixels below the top, so the window is as tall as it needs to be.
    return {DluX(kDefaultWidthDlu), std::max(DluY(415), kBandHeight + DluY(kContainerHeightDlu))};
}

CApplicationDlg::CApplicationDlg(const ShellLook& look, MainServices services, QWidget* parent)
    : CTDialog(parent, Qt::Window | Qt::FramelessWindowHint), look_(look), services_(std::move(services)) {
    setObjectName("CApplicationDlg");
    setWindowTitle("Korva CPE Assistant");
    resize(DefaultSize());
    // The default size is both the start size and the floor, so the growth LayoutChrome computes
    // is never negative.
    setMinimumSize(DefaultSize());
    setMouseTracking(true); // the resize cursor along the edges
    const QIcon icon(look_.Skin("Application.ico"));
    setWindowIcon(icon);
    // The caption's buttons and subtitle are built before TranslateWindow runs over the window;
    // the menus get their own TranslateMenu calls.
    BuildCaption();
    TranslateWindow(this);
    SetFillColor(look_.childBk);
    SetBackgroundPicture(look_.Skin("main_bk.jpg"));
    // A second copy of the background is kept for paintEvent, which stretches its edges when the
    // window outgrows it.
    background_ = LoadSkinPixmap(look_.Skin("main_bk.jpg"));
    SetDrag(true);
    // The menus come before the tray, which takes the tray menu as its context menu.
    BuildMenus();
    BuildTray();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // The menu column starts at kMenuTop. The container sits to its right from the band's bottom
    // edge, and SetContainer lets menu clicks reach SwitchTo.
    menu_ = new CMenuDlg(look_, services_.pages, this);
    menu_->move(0, kMenuTop);
    container_ = new CChildDlg(look_, services_.pages, this);
    container_->move(menu_->width(), kBandHeight);
    menu_->SetContainer(container_);
    menu_->show();
    container_->show();
    grip_ = new QSizeGrip(this);
    grip_->setObjectName("sizeGrip");
    grip_->resize(grip_->sizeHint());
    // RestoreSize may resize and maximise. LayoutChrome then places everything at once, since a
    // resize before the window is shown need not deliver its resize event yet.
    RestoreSize();
    LayoutChrome();
    // Tab goes help, minimise, close, then the menu buttons in order; the maximise button is left
    // out of the chain.
    setTabOrder(help_, min_);
    setTabOrder(min_, close_);
    if (menu_->buttonCount() > 0) {
        setTabOrder(close_, menu_->button(0));
    }
    for (int i = 1; i < menu_->buttonCount(); ++i) {
        setTabOrder(menu_->button(i - 1), menu_->button(i));
    }
}

// The tray icon is hidden before anything else goes. Container and menu are deleted here,
// container first, and nulled so the checks on them in LayoutChrome and paintEvent skip them.
CApplicationDlg::~CApplicationDlg() {
    if (tray_) {
        tray_->hide();
    }
    delete container_;
    container_ = nullptr;
    delete menu_;
    menu_ = nullptr;
}

void CApplicationDlg::BuildCaption() {
    auto* subtitle = new QLabel(Tr("Wireless CPE fleet console"), this);
    subtitle->setObjectName("subtitle");
    subtitle->setProperty("cpeKeepText", true); // already translated
    QFont font = look_.StaticFont();
    font.setPixelSize(12);
    subtitle->setFont(font);
    subtitle->setStyleSheet("color: rgb(170,180,196); background: transparent");
    subtitle->setGeometry(81, 50, 400, 16);

    struct Caption {
        CTButtonPicture** button;
        CaptionPlace place;
        const char* image;
    } captions[] = {
        {&help_, kHelpPlace, "help_normal.bmp"},
        {&min_, kMinPlace, "min_normal.bmp"},
        {&max_, kMaxPlace, "max_normal.bmp"},
        {&close_, kClosePlace, "close_normal.bmp"},
    };
    // One loop builds all four caption buttons from the table and writes each into its member
    // through the stored pointer. This way help_, min_, max_ and close_ are set before the
    // descriptions and connections below.
    for (const Caption& c : captions) {
        auto* b = new CTButtonPicture(this);
        // Object names come from the ids, caption1000 to caption1003.
        b->setObjectName(QString("caption%1").arg(c.place.id));
        // Placed for the default width here; LayoutChrome moves them once the real width is known.
        b->setGeometry(DluX(c.place.x), DluY(2), DluX(17), DluY(10));
        const QString image = look_.Skin(c.image);
        b->SetImages(image, image, image, image);
        b->SetHoverFrame(true);
        b->setFocusPolicy(Qt::NoFocus); // window chrome: no focus frame when the pages disable
        *c.button = b;
    }
    help_->SetDescription(Qs(TranslateText("Info")));
    min_->SetDescription(Qs(TranslateText("Min")));
    max_->SetDescription(Qs(TranslateText("Max")));
    close_->SetDescription(Qs(TranslateText("Close")));
    connect(help_, &CTButtonPicture::clicked, this, &CApplicationDlg::ShowHelpMenu);
    connect(min_, &CTButtonPicture::clicked, this, &CApplicationDlg::OnMinimise);
    connect(max_, &CTButtonPicture::clicked, this, &CApplicationDlg::ToggleMaximised);
    // Close accepts the dialog, which goes through done and saves the size.
    connect(close_, &CTButtonPicture::clicked, this, &QDialog::accept);
}

void CApplicationDlg::ShowHelpMenu() {
    // Under its button, right edges aligned, and kept inside the screen the window is on.
    const QRect button(help_->mapToGlobal(QPoint(0, 0)), help_->size());
    const QSize size = helpMenu_->sizeHint();
    // Right edges aligned: with a 200 pixel menu and the button's right edge at 1910, x = 1911 −
    // 200 = 1711, just below the button.
    QPoint at(button.right() + 1 - size.width(), button.bottom() + 1);
    if (const QScreen* screen = help_->screen()) {
        const QRect area = screen->availableGeometry();
        // The upper bound is never below area.left(), which std::clamp needs. On a screen from 0
        // to 1919, a 200 pixel menu keeps x within 0 to 1720, so a button near the left edge gives
        // 0 rather than a negative x.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        if (at.y() + size.height() > area.bottom() + 1) {
            at.setY(std::max(area.top(), button.top() - size.height())); // above it instead
        }
    }
    helpMenu_->popup(at);
}

void CApplicationDlg::BuildMenus() {
    helpMenu_ = new QMenu(this);
    helpMenu_->setStyleSheet(kMenuStyle);
    struct Item {
        const char* text;
        int command;
        const char* image;
    } items[] = {
        {CPE_TR("Product"), kProduct, "help_product_normal.bmp"},
        {CPE_TR("Support"), kSupport, "help_support_normal.bmp"},
        {CPE_TR("Contact Us"), kContact, "help_contact_normal.bmp"},
        {CPE_TR("Help"), kHelp, "help_help_normal.bmp"},
    };
    for (const Item& i : items) {
        QAction* a = helpMenu_->addAction(QIcon(LoadSkinPixmap(look_.Skin(i.image))), i.text);
        // The command is kept both in the action's data and in the lambda's capture; the capture
        // alone decides what runs.
        a->setData(i.command);
        const int command = i.command;
        connect(a, &QAction::triggered, this, [this, command] { OnHelpCommand(command); });
    }
    TranslateMenu(helpMenu_);
    trayMenu_ = new QMenu(this);
    trayMenu_->setStyleSheet(kMenuStyle);
    // Exit accepts the dialog like the close button, so quitting from the tray also saves the
    // size.
    connect(trayMenu_->addAction(CPE_TR("Show Utility")), &QAction::triggered, this,
            &CApplicationDlg::ShowUtility);
    connect(trayMenu_->addAction(CPE_TR("Exit")), &QAction::triggered, this, &QDialog::accept);
    TranslateMenu(trayMenu_);
}

void CApplicationDlg::BuildTray() {
    // An injected trayAvailable wins over asking the desktop. Without a tray, tray_ stays null, so
    // hasTray is false and OnMinimise minimises instead of hiding.
    const bool available = services_.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    if (!available) {
        return;
    }
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    // The tooltip keeps at most 127 characters of the translated text.
    tray_->setToolTip(Qs(TranslateText("CPEManagement")).left(127));
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, &CApplicationDlg::OnTrayActivated);
    tray_->show();
}

bool CApplicationDlg::OnHelpCommand(int command) {
    if (!UrlKey(command)) {
        return false;
    }
    // The translated address text is resolved against the application directory; an empty result
    // means there is nothing to open.
    const std::string url = ResolveHelpAddress(UrlText(command).toStdString(), look_.appDir);
    if (url.empty()) {
        return false;
    }
    const QUrl target(QString::fromStdString(url));
    // An injected openUrl replaces the desktop's handler, and whichever one runs gives the result.
    return services_.openUrl ? services_.openUrl(target) : QDesktopServices::openUrl(target);
}

void CApplicationDlg::OnMinimise() {
    // Hidden only when the tray can bring it back; otherwise a normal minimise.
    if (tray_) {
        hide();
    } else {
        showMinimized();
    }
}

void CApplicationDlg::ShowUtility() {
    // showNormal also brings back a window hidden by OnMinimise; raise and activateWindow put it
    // in front with focus.
    showNormal();
    raise();
    activateWindow();
}

void CApplicationDlg::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    // Only a double click restores the window; other activation reasons do nothing here.
    if (reason == QSystemTrayIcon::DoubleClick) {
        ShowUtility();
    }
}

void CApplicationDlg::ShowAbout() {
    // The About box is a local modal dialog, centred on the main window and destroyed when exec
    // returns.
    CAboutDlg about(look_, this);
    about.move(geometry().center() - about.rect().center());
    about.exec();
}

void CApplicationDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Only the caption band, above y = 86, gets the About menu; a right click lower down goes to
    // the base class.
    if (event->pos().y() >= kBandHeight) {
        CTDialog::contextMenuEvent(event);
        return;
    }
    // The menu lives on the stack. exec blocks until it closes, and ShowAbout runs from within it
    // when chosen.
    QMenu menu(this);
    menu.setStyleSheet(kMenuStyle);
    connect(menu.addAction(Qs(TranslateText("About")) + " Korva CPE Assistant..."), &QAction::triggered, this,
            &CApplicationDlg::ShowAbout);
    menu.exec(event->globalPos());
}

void CApplicationDlg::ToggleMaximised() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void CApplicationDlg::LayoutChrome() {
    const int shift = width() - DluX(kDefaultWidthDlu); // the caption buttons keep to the right edge
    // The same four buttons and places as BuildCaption, so both agree on where each sits.
    const std::pair<CTButtonPicture*, CaptionPlace> buttons[] = {
        {help_, kHelpPlace}, {min_, kMinPlace}, {max_, kMaxPlace}, {close_, kClosePlace}};
    for (const auto& [button, place] : buttons) {
        // Example: in a window 200 pixels wider than default, every caption button moves 200
        // pixels right; y stays at DluY(2).
        button->move(DluX(place.x) + shift, DluY(2));
    }
    // Null before the constructor builds it and after the destructor deletes it, while resize
    // events can still arrive.
    if (container_) {
        // The container keeps its template size at the default size and takes what the window grows.
        const QSize grown = size() - DefaultSize();
        // Example: 100 pixels wider and 50 taller than default gives the container DluX(610) + 100
        // by DluY(372) + 50.
        container_->resize(DluX(kContainerWidthDlu) + grown.width(),
                           DluY(kContainerHeightDlu) + grown.height());
    }
    if (grip_) {
        grip_->move(width() - grip_->width(), height() - grip_->height());
        // The grip is hidden while maximised, matching EdgesAt, and raised so the pages never
        // cover the corner.
        grip_->setVisible(!isMaximized());
        grip_->raise();
    }
}

void CApplicationDlg::resizeEvent(QResizeEvent* event) {
    CTDialog::resizeEvent(event);
    LayoutChrome();
}

void CApplicationDlg::changeEvent(QEvent* event) {
    // max_ is null until BuildCaption runs, so earlier state changes only reach the base class.
    if (event->type() == QEvent::WindowStateChange && max_) {
        // While maximised, the maximise button shows the restore picture and description, and the
        // normal ones otherwise. Laying out again then shows or hides the grip.
        const QString image = look_.Skin(isMaximized() ? "restore_normal.bmp" : "max_normal.bmp");
        max_->SetImages(image, image, image, image);
        max_->SetDescription(Qs(TranslateText(isMaximized() ? "Restore size" : "Max")));
        LayoutChrome();
    }
    CTDialog::changeEvent(event);
}

void CApplicationDlg::paintEvent(QPaintEvent*) {
    // The skin's picture holds the default size; a larger window continues its caption band to
    // the right and its menu column downwards, the rest in the page colour.
    QPainter p(this);
    // The page colour fills everything first, so a missing picture leaves just that colour and
    // nothing is left unpainted.
    p.fillRect(rect(), look_.childBk);
    if (background_.isNull()) {
        return;
    }
    // Source rectangles are in the pixmap's device pixels, so logical coordinates are multiplied
    // by its ratio. At ratio 2, logical (10, 0, 1, 86) reads device (20, 0, 2, 172).
    const qreal ratio = background_.devicePixelRatio();
    const QSizeF size = background_.deviceIndependentSize();
    const auto source = [ratio](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(x * ratio, y * ratio, w * ratio, h * ratio);
    };
    p.drawPixmap(QRectF(QPointF(0, 0), size), background_, source(0, 0, size.width(), size.height()));
    if (width() > size.width()) {
        // For extra width, the picture's last one-pixel column of the band is stretched across it.
        p.drawPixmap(QRectF(size.width(), 0, width() - size.width(), kBandHeight), background_,
                     source(size.width() - 1, 0, 1, kBandHeight));
    }
    if (height() > size.height() && menu_) {
        // For extra height, the picture's last row, only as wide as the menu column, is stretched
        // down.
        p.drawPixmap(QRectF(0, size.height(), menu_->width(), height() - size.height()), background_,
                     source(0, size.height() - 1, menu_->width(), 1));
    }
}

Qt::Edges CApplicationDlg::EdgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    // No edges while maximised, so neither a resize cursor nor a system resize is offered.
    if (isMaximized()) {
        return edges;
    }
    // A 5 pixel band on each side: at width 800, x from 795 to 799 gives RightEdge and x below 5
    // gives LeftEdge; a corner sets two bits.
    if (pos.x() < kResizeEdge) {
        edges |= Qt::LeftEdge;
    } else if (pos.x() >= width() - kResizeEdge) {
        edges |= Qt::RightEdge;
    }
    if (pos.y() < kResizeEdge) {
        edges |= Qt::TopEdge;
    } else if (pos.y() >= height() - kResizeEdge) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void CApplicationDlg::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && edges && windowHandle() &&
        windowHandle()->startSystemResize(edges)) {
        return;
    }
    CTDialog::mousePressEvent(event);
}

void CApplicationDlg::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    // Corners pick a diagonal cursor and sides a straight one. These moves arrive without a button
    // pressed because mouse tracking is on.
    const bool diagonalDown =
        edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
    const bool diagonalUp =
        edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge);
    if (diagonalDown) {
        setCursor(Qt::SizeFDiagCursor);
    } else if (diagonalUp) {
        setCursor(Qt::SizeBDiagCursor);
    } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        setCursor(Qt::SizeHorCursor);
    } else if (edges) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
    // The base class still sees every move, so dragging keeps working.
    CTDialog::mouseMoveEvent(event);
}

void CApplicationDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the caption band toggles maximise; double clicks below it go to the base class.
    if (event->button() == Qt::LeftButton && event->position().y() < kBandHeight) {
        ToggleMaximised();
        return;
    }
    CTDialog::mouseDoubleClickEvent(event);
}

void CApplicationDlg::RestoreSize() {
    if (services_.sizeFile.empty()) {
        return;
    }
    const auto read = [this](std::string_view key) {
        // Each key is read from the Window section and turned into a number by LeadingInt.
        return LeadingInt(GetProfileString(services_.sizeFile, kSizeSection, key));
    };
    const QSize size(read("Width"), read("Height"));
    // A stored size is used only when both sides are at least the default. Example: a saved 500 by
    // 300 is dropped, and the window keeps its default size and centred place.
    if (size.width() >= DefaultSize().width() && size.height() >= DefaultSize().height()) {
        resize(size);
        // Centred again because the resize keeps the old top-left corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    // The maximised flag is applied on its own, whether or not the stored size was accepted.
    if (read("Maximized") != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

bool CApplicationDlg::SaveSize() const {
    if (services_.sizeFile.empty()) {
        return false;
    }
    // While maximised, the normal geometry is saved, so the next run gets the size to return to,
    // with Maximized kept separately.
    const QSize size = isMaximized() ? normalGeometry().size() : this->size();
    std::error_code ignored;
    // Errors creating the folder are discarded; only the writes' results are returned.
    std::filesystem::create_directories(services_.sizeFile.parent_path(), ignored);
    // The && stops at the first failed write, so later keys are not written and false comes back.
    return WriteProfileString(services_.sizeFile, kSizeSection, "Width", std::to_string(size.width())) &&
           WriteProfileString(services_.sizeFile, kSizeSection, "Height", std::to_string(size.height())) &&
           WriteProfileString(services_.sizeFile, kSizeSection, "Maximized", isMaximized() ? "1" : "0");
}

void CApplicationDlg::done(int result) {
    // Saved before the base class ends the dialog. accept, reject and closeEvent all end up here.
    SaveSize();
    CTDialog::done(result);
}

void CApplicationDlg::closeEvent(QCloseEvent* event) {
    // However the window is closed, the dialog ends with OK and the console shuts down.
    event->accept();
    done(QDialog::Accepted);
}

} // namespace cpe
