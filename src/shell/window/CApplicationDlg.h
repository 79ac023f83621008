#pragma once

#include "shell/widgets/CTDialog.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/ShellLook.h"

#include <QSystemTrayIcon>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>

class QMenu;
class QLabel;
class QSizeGrip;

namespace cpe {

class CMenuDlg;
class CTButtonPicture;
// What the main window is given: the page table, how to open a help address, and whether there
// is a system tray (asked of the desktop when unset).
struct MainServices {
    PageTable pages;
    std::function<bool(const QUrl&)> openUrl;
    std::optional<bool> trayAvailable;
    // The operator's settings file, where the window's size is kept between runs; empty: the
    // window starts at its default size and remembers nothing.
    std::filesystem::path sizeFile;
};

// The frameless main window: the slate caption band with help, minimise, maximise and close, the
// tray icon, the navigation menu on the left and the page container beside it. Dragging anywhere
// moves it; its edges, its corner grip, the maximise button and a double click on the caption
// band resize it, never below its default size, and the size is kept in the operator's settings.
class CApplicationDlg : public CTDialog {
    Q_OBJECT
public:
    // Help menu commands.
    enum Command : int { kProduct = 32774, kSupport = 32775, kContact = 32779, kHelp = 57670 };
    static constexpr int kBandHeight = 86; // caption band; the menu starts at 158
    static constexpr int kMenuTop = 158;
    static constexpr int kResizeEdge = 5; // the band along the edges that resizes
    // The window's size at start and its least size.
    static QSize DefaultSize();

    CApplicationDlg(const ShellLook& look, MainServices services, QWidget* parent = nullptr);
    ~CApplicationDlg() override;

    CMenuDlg* menu() const { return menu_; }
    CChildDlg* container() const { return container_; }
    CTButtonPicture* helpButton() const { return help_; }
    CTButtonPicture* minimiseButton() const { return min_; }
    CTButtonPicture* closeButton() const { return close_; }
    CTButtonPicture* maximiseButton() const { return max_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QMenu* trayMenu() const { return trayMenu_; }
    bool hasTray() const { return tray_ != nullptr; }

    // Opens the address the language pack gives for a help command; false when nothing was opened.
    bool OnHelpCommand(int command);
    // The help button's menu, opened under the button and inside the screen.
    void ShowHelpMenu();
    void OnMinimise();
    // The maximise button and a double click on the caption band: maximised or back.
    void ToggleMaximised();
    // Writes the size (and whether maximised) to the operator's settings file.
    bool SaveSize() const;
    void ShowUtility();
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void ShowAbout();

    void done(int result) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void BuildCaption();
    void BuildMenus();
    void BuildTray();
    void RestoreSize();
    void LayoutChrome();
    Qt::Edges EdgesAt(const QPoint& pos) const;

    ShellLook look_;
    MainServices services_;
    CTButtonPicture* help_ = nullptr;
    CTButtonPicture* min_ = nullptr;
    CTButtonPicture* close_ = nullptr;
    CTButtonPicture* max_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    QPixmap background_;
    QMenu* helpMenu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    CMenuDlg* menu_ = nullptr;
    CChildDlg* container_ = nullptr;
};

} // namespace cpe
