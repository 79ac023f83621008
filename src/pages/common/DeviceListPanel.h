#pragma once

#include "forms/common/DeviceListForm.h"
#include "pages/common/DeviceListModel.h"
#include "pages/common/QtPageServices.h"
#include "shell/window/ShellLook.h"

#include <QObject>
#include <QPixmap>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

namespace cpe {

class CChildDlg;
class CTButtonPicture;
class CTMultiPages;

// The controls every device list page shows, built onto the page: the title, the search box,
// the grid over the list form, the page-size list, the refresh button, the page-number bar and
// the online count. The panel wires each control to the form and copies the form's state back
// in Sync(); the page adds its own buttons in the row left of the search box.
class DeviceListPanel : public QObject {
    Q_OBJECT
public:
    // Top of the page's button row; the grid starts below it.
    static constexpr int kMargin = 24;
    static constexpr int kButtonRowTop = 66;

    struct Look {
        const char* title = "";            // translated page title
        QPixmap picture;                   // the "Operate" picture column's image
        bool editableNames = false;        // the status page renames in place
        bool statusInOnlineColour = false; // status cells of live devices in the online colour
        // The file dialog and message boxes of the "Export" button left of the search box;
        // nullptr: no button.
        const PageServices* services = nullptr;
    };

    DeviceListPanel(const ShellLook& look, DeviceListForm& form, int pageId, CChildDlg* container,
                    Look options, QWidget* page);

    // Copies the form's rows, sort indicator, pager, online count and search text into the controls.
    void Sync();
    // Discovery and the MAC scan disable the list's controls.
    void SetControlsEnabled(bool enabled);
    // A line beside the page title that tells the outcome of the page's last operation, in the
    // failure colour or the online colour; kept by the form, so a later Sync shows it again.
    void ShowNotice(const QString& text, bool failure);
    // Places the controls for the page's size: the grid takes the space, and its text columns
    // take the width beyond what the columns want first.
    void Relayout();

    DeviceListModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    QLineEdit* searchEdit() const { return search_; }
    QComboBox* pageSizeList() const { return pageSize_; }
    CTMultiPages* pager() const { return pager_; }
    QLabel* onlineLabel() const { return online_; }
    // The outcome of the page's last change, under the title.
    QLabel* noticeLabel() const { return notice_; }
    CTButtonPicture* refreshButton() const { return refresh_; }
    CTButtonPicture* exportButton() const { return export_; }
    // The "Export" button's work: asks for the file, writes the whole list, tells the outcome.
    void OnExportClicked();

signals:
    // A control changed the list (search text, page size, header click, refresh); the page
    // syncs its view, calling Sync() for the panel (pages without controls of their own connect
    // this to Sync() directly).
    void listChanged();
    // A click on a device cell (not the header).
    void cellClicked(const QModelIndex& index);

private:
    ShellLook look_;
    DeviceListForm& form_;
    QWidget* page_;
    DeviceListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* pageSize_ = nullptr;
    CTButtonPicture* refresh_ = nullptr;
    CTButtonPicture* export_ = nullptr;
    const PageServices* services_ = nullptr;
    CTMultiPages* pager_ = nullptr;
    QLabel* online_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* notice_ = nullptr;
    int noticeWidth_ = 0;               // 0 until the page is laid out
    std::vector<int> wanted_, minimum_; // column widths: wanted, and the least a column keeps

    void SyncNotice();
    void BuildSearch();
    void BuildExport();
    void BuildGrid(const Look& options);
    void BuildFooter(int pageId, CChildDlg* container);
    void Changed();
    void FitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The grid's frame, lines and header colours from the settings (every grid of the pages).
QString GridStyle(const ShellLook& look);

} // namespace cpe
