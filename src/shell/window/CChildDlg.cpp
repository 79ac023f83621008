/*
 * Builds and switches the pages shown beside the navigation menu. The constructor records one slot
 * per table entry in slot order, then creates the pages in createRank order, puts a blank filled
 * dialog where an entry gives no page, and shows only the current one. SwitchTo changes which page
 * is visible and restarts the single-shot switch timer, whose tick refreshes the current list. The
 * repeating auto timer also refreshes it when the entry and the autoRefresh flag allow. Refreshes
 * and page-number choices reach a page only through IPage, and only for entries with a list.
 */
#include "shell/window/CChildDlg.h"

#include "shell/forms/dialog_units.h"
#include "shell/window/IPage.h"
#include "shell/window/translate_window.h"

#include <algorithm>

namespace cpe {

CChildDlg::CChildDlg(const ShellLook& look, const PageTable& pages, QWidget* parent)
    : CTDialog(parent, Qt::Widget) {
    setObjectName("CChildDlg");
    resize(DluX(610), DluY(372));
    TranslateWindow(this);
    SetFillColor(look.childBk);
    std::vector<const PageEntry*> bySlot;
    for (const PageEntry& entry : pages) {
        bySlot.push_back(&entry);
    }
    // stable_sort keeps table order among equal slots.
    std::stable_sort(bySlot.begin(), bySlot.end(), [](auto* a, auto* b) { return a->slot < b->slot; });
    for (const PageEntry* entry : bySlot) {
        slots_.push_back({entry->pageId, entry->hasList, entry->refreshesOnTimer, nullptr});
    }
    std::vector<const PageEntry*> byRank = bySlot;
    std::stable_sort(byRank.begin(), byRank.end(),
                     [](auto* a, auto* b) { return a->createRank < b->createRank; });
    for (const PageEntry* entry : byRank) {
        // Slots are matched by pageId. If two entries share one, the first in rank order builds
        // the page and the second is skipped at the check below.
        Slot& slot = *std::find_if(slots_.begin(), slots_.end(),
                                   [entry](const Slot& s) { return s.pageId == entry->pageId; });
        if (slot.page) {
            continue; // a page that already exists is not built again
        }
        slot.page = entry->make ? entry->make(this) : nullptr;
        if (!slot.page) {
            auto* empty = new CTDialog(this, Qt::Widget);
            empty->SetFillColor(look.childBk);
            slot.page = empty;
        }
        slot.page->setParent(this);
        slot.page->move(0, 0);
        slot.page->resize(size());
        slot.page->setProperty("cpePageId", entry->pageId);
    }
    // The shown page is the table's first entry, not the lowest slot. An empty table leaves 0,
    // with no slots to show.
    current_ = pages.empty() ? 0 : pages.front().pageId;
    for (const Slot& slot : slots_) {
        slot.page->setVisible(slot.pageId == current_);
    }
    switchTimer_.setSingleShot(true);
    switchTimer_.setInterval(kSwitchRefreshMs);
    connect(&switchTimer_, &QTimer::timeout, this, &CChildDlg::OnSwitchTimer);
    autoTimer_.setInterval(kAutoRefreshMs);
    connect(&autoTimer_, &QTimer::timeout, this, &CChildDlg::OnAutoRefreshTimer);
    // Starting the switch timer here refreshes the first page 100 ms after construction.
    switchTimer_.start();
    autoTimer_.start();
}

void CChildDlg::resizeEvent(QResizeEvent* event) {
    CTDialog::resizeEvent(event);
    for (const Slot& slot : slots_) {
        if (slot.page) {
            slot.page->resize(size());
        }
    }
}

CChildDlg::~CChildDlg() {
    switchTimer_.stop();
    autoTimer_.stop();
    // The first page goes first, then the others in slot order.
    for (Slot& slot : slots_) {
        delete slot.page;
        slot.page = nullptr;
    }
}

const CChildDlg::Slot* CChildDlg::SlotOf(int pageId) const {
    for (const Slot& slot : slots_) {
        if (slot.pageId == pageId) {
            return &slot;
        }
    }
    return nullptr;
}

QWidget* CChildDlg::page(int pageId) const {
    const Slot* slot = SlotOf(pageId);
    return slot ? slot->page : nullptr;
}

void CChildDlg::SwitchTo(int pageId) {
    QWidget* shown = page(pageId);
    if (!shown) {
        return;
    }
    current_ = pageId;
    for (const Slot& slot : slots_) {
        slot.page->setVisible(slot.page == shown);
    }
    // The timer restarts on each switch, so quick switches refresh only the last page, once.
    switchTimer_.start(kSwitchRefreshMs);
}

void CChildDlg::RefreshCurrent() {
    const Slot* slot = SlotOf(current_);
    if (!slot || !slot->hasList) {
        return;
    }
    if (auto* p = dynamic_cast<IPage*>(page(current_))) {
        p->RefreshList();
    }
}

void CChildDlg::OnSwitchTimer() {
    switchTimer_.stop();
    RefreshCurrent();
}

void CChildDlg::OnAutoRefreshTimer() {
    const Slot* slot = SlotOf(current_);
    // With autoRefresh_ off, only the timed refresh stops; switching still refreshes.
    if (autoRefresh_ && slot && slot->refreshesOnTimer) {
        RefreshCurrent();
    }
}

void CChildDlg::OnPageChosen(int pageId, int pageNumber) {
    const Slot* slot = SlotOf(pageId);
    if (!slot || !slot->hasList) {
        return;
    }
    if (auto* p = dynamic_cast<IPage*>(page(pageId))) {
        p->ShowPage(pageNumber);
    }
}

} // namespace cpe
