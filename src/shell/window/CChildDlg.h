#pragma once

#include "shell/widgets/CTDialog.h"
#include "shell/window/PageEntry.h"
#include "shell/window/ShellLook.h"

#include <QTimer>
#include <vector>

namespace cpe {

// The page container: holds the pages of the table and shows one (the table's first at start),
// refreshes the current list 100 ms after a switch and every 30 seconds (only pages whose entry
// asks for it, and never while a page has the automatic refresh off), and passes page-number
// choices to the page they belong to.
class CChildDlg : public CTDialog {
    Q_OBJECT
public:
    static constexpr int kSwitchRefreshMs = 100; // timer 2000
    static constexpr int kAutoRefreshMs = 30000; // timer 1000
    CChildDlg(const ShellLook& look, const PageTable& pages, QWidget* parent);
    ~CChildDlg() override;

    int currentPage() const { return current_; }
    QWidget* page(int pageId) const;
    bool autoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool on) { autoRefresh_ = on; }

    // The navigation menu's switch: show this page, hide the others, refresh it shortly.
    void SwitchTo(int pageId);

    // Tick handlers of the two timers; tests call them directly.
    void OnSwitchTimer();
    void OnAutoRefreshTimer();

    const QTimer& switchTimer() const { return switchTimer_; }
    const QTimer& autoRefreshTimer() const { return autoTimer_; }

public slots:
    // A page-number bar's choice: a list page shows that page; any other identifier is ignored.
    void OnPageChosen(int pageId, int page);

protected:
    // The pages take the container's whole size.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot {
        int pageId = 0;
        bool hasList = false;
        bool refreshesOnTimer = false;
        QWidget* page = nullptr;
    };
    const Slot* SlotOf(int pageId) const;
    void RefreshCurrent();

    std::vector<Slot> slots_; // in slot order
    int current_ = 0;
    bool autoRefresh_ = true;
    QTimer switchTimer_;
    QTimer autoTimer_;
};

} // namespace cpe
