#pragma once

#include "forms/common/device_list_columns.h"

#include <vector>

// The reboot, restore and upgrade pages are one design; this is what differs between them.
namespace cpe {

struct MaintenanceOperation {
    int pageId;
    const char* title;        // English key of the page title (the menu's text)
    const char* action;       // the action button
    const char* confirmation; // asked before anything is sent; nullptr: the page's dialog asks
    int requestType;          // request without payload sent to every ticked device; 0: the dialog sends
    int searches;             // discovery passes near the end of the wait dialog
    std::vector<ListColumn> columns;
    std::size_t maxSelection = 0;  // 0: any number of ticked devices
    const char* tooMany = nullptr; // refusal when more are ticked
};

const MaintenanceOperation& RebootOperation();
const MaintenanceOperation& RestoreOperation();
// The upgrade page hands at most ten ticked devices to its upgrade dialog.
const MaintenanceOperation& UpgradeOperation();

} // namespace cpe
