/*
 * Builds the console's page table: one entry per page with its menu button, captions, icon, menu
 * position, container slot, creation rank and a factory. All factories share one PageContext on
 * the heap. Each factory lambda holds a shared_ptr to it, so the look and services outlive this
 * call and exist once for all pages. The device-list and timer flags are filled in afterwards from
 * each entry's page identifier.
 */
#include "pages/console_pages.h"

#include "forms/common/page_ids.h"
#include "lang/language.h"
#include "pages/bridge/CBridgeDlg.h"
#include "pages/config/CManagementDlg.h"
#include "pages/maintenance/CInstallHelpDlg.h"
#include "pages/maintenance/CRebootDlg.h"
#include "pages/maintenance/CRestoreDlg.h"
#include "pages/maintenance/CSystemToolDlg.h"
#include "pages/maintenance/CUpgradeDlg.h"
#include "pages/status/CStatusDlg.h"

#include <memory>

namespace cpe {
namespace {

// What every page is built from; the table's factories share it.
struct PageContext {
    ShellLook look;
    PageServices services;
};

// The returned factory builds a new Page on every call, with the container as parent and the
// shared context's look and services.
template <typename Page>
std::function<QWidget*(CChildDlg*)> Make(const std::shared_ptr<PageContext>& context) {
    return [context](CChildDlg* container) -> QWidget* {
        return new Page(context->look, context->services, container);
    };
}

} // namespace

PageTable ConsolePages(const ShellLook& look, PageServices services) {
    // The look and services are copied into the context; the caller's look argument is not kept.
    auto context = std::make_shared<PageContext>(PageContext{look, std::move(services)});
    // Points the services at the context's own copy of the look rather than the argument, so the
    // pointer stays valid after ConsolePages returns.
    context->services.look = &context->look;
    // Slots: status, management, bridge, reboot, restore, upgrade, install help, system tool. The
    // container builds the system tool first and the install help last.
    PageTable pages = {
        {.pageId = kPageStatus,
         .menuButtonId = 1004,
         .caption = CPE_TR("Status"),
         .title = CPE_TR("Device status"),
         .icon = "search",
         .menuTop = 0,
         .slot = 0,
         .createRank = 1,
         .make = Make<CStatusDlg>(context)},
        {.pageId = kPageManagement,
         .menuButtonId = 1007,
         .caption = CPE_TR("Management"),
         .title = CPE_TR("Device management"),
         .icon = "wireless",
         .menuTop = 27,
         .slot = 1,
         .createRank = 2,
         .make = Make<CManagementDlg>(context)},
        {.pageId = kPageBridge,
         .menuButtonId = 1003,
         .caption = CPE_TR("Bridge"),
         .title = CPE_TR("Device bridge"),
         .icon = "device",
         .menuTop = 53,
         .slot = 2,
         .createRank = 3,
         .make = Make<CBridgeDlg>(context)},
        {.pageId = kPageReboot,
         .menuButtonId = 1009,
         .caption = CPE_TR("Reboot"),
         .title = CPE_TR("Device reboot"),
         .icon = "user",
         .menuTop = 80,
         .slot = 3,
         .createRank = 4,
         .make = Make<CRebootDlg>(context)},
        {.pageId = kPageUpgrade,
         .menuButtonId = 1006,
         .caption = CPE_TR("Upgrade"),
         .title = CPE_TR("Device upgrade"),
         .icon = "adstragy",
         .menuTop = 107,
         .slot = 5,
         .createRank = 6,
         .make = Make<CUpgradeDlg>(context)},
        {.pageId = kPageRestore,
         .menuButtonId = 1005,
         .caption = CPE_TR("Restore"),
         .title = CPE_TR("Device restore"),
         .icon = "admanagment",
         .menuTop = 134,
         .slot = 4,
         .createRank = 5,
         .make = Make<CRestoreDlg>(context)},
        {.pageId = kPageSystemTool,
         .menuButtonId = 1001,
         .caption = CPE_TR("System tool"),
         .title = CPE_TR("System tool"),
         .icon = "active",
         .menuTop = 161,
         .slot = 7,
         .createRank = 0,
         .make = Make<CSystemToolDlg>(context)},
        {.pageId = kPageInstallHelp,
         .menuButtonId = 1008,
         .caption = CPE_TR("Install Help"),
         .title = CPE_TR("Install Help"),
         .icon = "system",
         .menuTop = 188,
         .slot = 6,
         .createRank = 7,
         .make = [context](CChildDlg* container) -> QWidget* {
             // The install help page takes no services, so its factory is written out instead of
             // using Make.
             return new CInstallHelpDlg(context->look, container);
         }},
    };
    // These flags are derived from the page identifier, so they are set here rather than in each
    // entry.
    for (PageEntry& entry : pages) {
        entry.hasList = HasDeviceList(entry.pageId);
        entry.refreshesOnTimer = RefreshesOnTimer(entry.pageId, true);
    }
    return pages;
}

} // namespace cpe
