#include "pages/console_pages.h"

#include "pages/bridge/CBridgeDlg.h"
#include "pages/config/CManagementDlg.h"
#include "pages/maintenance/CInstallHelpDlg.h"
#include "pages/maintenance/CRebootDlg.h"
#include "pages/maintenance/CRestoreDlg.h"
#include "pages/maintenance/CSystemToolDlg.h"
#include "pages/maintenance/CUpgradeDlg.h"
#include "pages/status/CStatusDlg.h"
#include "shell/forms/page_ids.h"

#include <memory>

namespace cpe {
namespace {

QWidget* Status(const PageContext& c) {
    return new CStatusDlg(c.look, c.services, c.container);
}

QWidget* Management(const PageContext& c) {
    return new CManagementDlg(c.look, c.services, c.container);
}

QWidget* Bridge(const PageContext& c) {
    return new CBridgeDlg(c.look, c.services, c.container);
}

QWidget* Reboot(const PageContext& c) {
    return new CRebootDlg(c.look, c.services, c.container);
}

QWidget* Upgrade(const PageContext& c) {
    return new CUpgradeDlg(c.look, c.services, c.container);
}

QWidget* Restore(const PageContext& c) {
    return new CRestoreDlg(c.look, c.services, c.container);
}

QWidget* SystemTool(const PageContext& c) {
    return new CSystemToolDlg(c.look, c.services, c.container);
}

QWidget* InstallHelp(const PageContext& c) {
    return new CInstallHelpDlg(c.look, c.container);
}

} // namespace

const std::vector<PageEntry>& ConsolePageEntries() {
    static const std::vector<PageEntry> entries = {
        {kPageStatus, &Status},           {kPageManagement, &Management}, {kPageBridge, &Bridge},
        {kPageReboot, &Reboot},           {kPageUpgrade, &Upgrade},       {kPageRestore, &Restore},
        {kPageInstallHelp, &InstallHelp}, {kPageSystemTool, &SystemTool},
    };
    return entries;
}

PageFactory ConsolePages(const ShellLook& look, PageServices services) {
    // The look and services live as long as the factory, which the container keeps.
    auto shared = std::make_shared<std::pair<ShellLook, PageServices>>(look, std::move(services));
    shared->second.look = &shared->first;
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
