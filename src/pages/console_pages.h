#pragma once

#include "pages/common/QtPageServices.h"
#include "shell/window/PageEntry.h"
#include "shell/window/ShellLook.h"

namespace cpe {

// Every page of the console, one entry each in menu order: its identifier, its menu button and
// how it is built on the look and the services that every page shares. A new page is one entry
// here and one view folder.
PageTable ConsolePages(const ShellLook& look, PageServices services);

} // namespace cpe
