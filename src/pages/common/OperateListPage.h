#pragma once

#include "pages/common/DeviceListPanel.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/IPage.h"
#include "shell/window/ShellLook.h"
#include "shell/window/translate_window.h"

#include <QTableView>
#include <memory>

namespace cpe {

// A list page with an "Operate" cell per row (management, bridge): the services, the container
// host, the timers, the page's form and the list panel, built in that order and torn down in
// reverse. The page builds its form between the two steps, so the form gets the host and timers.
template <class Form>
class OperateListPage : public CTDialog, public IPage {
public:
    ~OperateListPage() override {
        // The grid reads the form until it is gone; the form's worker stops while the timers exist.
        panel_->grid()->setModel(nullptr);
        delete panel_;
        panel_ = nullptr;
        form_.reset();
    }

    void ShowPage(int page) override {
        form_->list().RefreshPage(page);
        panel_->Sync();
    }
    void RefreshList() override {
        form_->list().RefreshCurrentPage();
        panel_->Sync();
    }

    Form& form() { return *form_; }
    DeviceListPanel* panel() const { return panel_; }
    PageTimerSet& timers() { return *timers_; }

    virtual void OnCellClicked(const QModelIndex& index) = 0;
    void OnTimer(int id) {
        form_->OnTimer(id);
        panel_->Sync();
    }

protected:
    OperateListPage(const ShellLook& look, PageServices services, CChildDlg* container, const char* name)
        : CTDialog(container, Qt::Widget), look_(look), services_(std::move(services)) {
        setObjectName(name);
        resize(container ? container->size() : QSize(915, 605));
        SetFillColor(look_.childBk);
        if (!services_.messages) {
            ownMessages_ = std::make_unique<OperatorMessageBox>(this);
        }
        host_ = std::make_unique<ContainerHost>(container);
        timers_ = std::make_unique<PageTimerSet>([this](int id) { OnTimer(id); }, this);
    }

    // Second step, once form_ is set: the panel over the form's list, filled once.
    void BuildPanel(DeviceListPanel::Look panelLook, int pageId, CChildDlg* container) {
        panelLook.services = &services_;
        panel_ = new DeviceListPanel(look_, form_->list(), pageId, container, panelLook, this);
        connect(panel_, &DeviceListPanel::listChanged, panel_, &DeviceListPanel::Sync);
        connect(panel_, &DeviceListPanel::cellClicked, this,
                [this](const QModelIndex& index) { OnCellClicked(index); });
        form_->list().RefreshCurrentPage();
        panel_->Sync();
        TranslateWindow(this);
    }

    IOperatorMessages& messages() { return services_.messages ? *services_.messages : *ownMessages_; }

    ShellLook look_;
    PageServices services_;
    std::unique_ptr<OperatorMessageBox> ownMessages_;
    std::unique_ptr<ContainerHost> host_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<Form> form_; // after the timers: its worker stops first
    DeviceListPanel* panel_ = nullptr;
};

} // namespace cpe
