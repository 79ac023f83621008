#pragma once

#include "pages/common/QtPageServices.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/ShellLook.h"

namespace cpe {

// What a page is built from: the look, the shared services and its container.
struct PageContext {
    const ShellLook& look;
    const PageServices& services;
    CChildDlg* container;
};

// One page of the console: its identifier and how it is built.
struct PageEntry {
    int pageId;
    QWidget* (*make)(const PageContext& context);
};

// Every page of the console, one entry each (a new page replaces its stand-in's entry here).
const std::vector<PageEntry>& ConsolePageEntries();

// The container's factory over those entries; the services are shared by every page.
PageFactory ConsolePages(const ShellLook& look, PageServices services);

} // namespace cpe
