#pragma once

#include "pages/common/device_list_columns.h"

#include <vector>

// The reboot and restore pages are one design; this is what differs between them.
namespace cpe {

struct MaintenanceOperation {
    int pageId;
    const char* title;        // English key of the page title (the menu's text)
    const char* action;       // button 1001
    const char* confirmation; // asked before anything is sent
    int requestType;          // request without payload sent to every ticked device
    int searches;             // discovery passes near the end of the wait dialog
    std::vector<ListColumn> columns;
};

const MaintenanceOperation& RebootOperation();
const MaintenanceOperation& RestoreOperation();

} // namespace cpe
