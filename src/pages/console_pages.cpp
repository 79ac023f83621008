#include "pages/console_pages.h"

#include "pages/config/CManagementDlg.h"
#include "pages/standin/CStandInPage.h"
#include "pages/status/CStatusDlg.h"
#include "shell/forms/page_ids.h"

#include <memory>

namespace cpe {
namespace {

template <int PageId>
QWidget* StandIn(const PageContext& c) {
    return new CStandInPage(c.look, PageId, c.services, c.container);
}

QWidget* Status(const PageContext& c) {
    return new CStatusDlg(c.look, c.services, c.container);
}

QWidget* Management(const PageContext& c) {
    return new CManagementDlg(c.look, c.services, c.container);
}

} // namespace

const std::vector<PageEntry>& ConsolePageEntries() {
    static const std::vector<PageEntry> entries = {
        {kPageStatus, &Status},
        {kPageManagement, &Management},
        {kPageBridge, &StandIn<kPageBridge>},
        {kPageReboot, &StandIn<kPageReboot>},
        {kPageUpgrade, &StandIn<kPageUpgrade>},
        {kPageRestore, &StandIn<kPageRestore>},
        {kPageInstallHelp, &StandIn<kPageInstallHelp>},
        {kPageSystemTool, &StandIn<kPageSystemTool>},
    };
    return entries;
}

PageFactory ConsolePages(const ShellLook& look, PageServices services) {
    // The look and services live as long as the factory, which the container keeps.
    auto shared = std::make_shared<std::pair<ShellLook, PageServices>>(look, std::move(services));
    return [shared](int pageId, CChildDlg* container) -> QWidget* {
        for (const PageEntry& entry : ConsolePageEntries()) {
            if (entry.pageId == pageId) {
                return entry.make(PageContext{shared->first, shared->second, container});
            }
        }
        return nullptr;
    };
}

} // namespace cpe
