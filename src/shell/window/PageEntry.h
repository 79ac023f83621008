#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace cpe {

class CChildDlg;

// One page of the main window as the shell sees it: its identifier, its menu button and how it is
// built. The programs hand the shell a table of these, in menu order; adding a page is adding an
// entry (and its view folder), the shell itself does not change.
struct PageEntry {
    int pageId = 0;                // the page's template number
    int menuButtonId = 0;          // the menu button's control identifier
    const char* caption = "";      // the button's template caption (a language key)
    const char* title = "";        // the button text set at start-up (a language key)
    const char* icon = "";         // skin name part: bt_menu_<icon>_normal.bmp and _down.bmp
    int menuTop = 0;               // the button's top edge in dialog units
    int slot = 0;                  // position in the container; after the first page, the order of deletion
    int createRank = 0;            // the container builds its pages in increasing rank
    bool hasList = false;          // takes page-number choices and refresh requests
    bool refreshesOnTimer = false; // refreshed by the container's 30-second timer
    // Builds the page as a child of the container; an empty function or nullptr gives an empty page.
    std::function<QWidget*(CChildDlg* container)> make;
};

using PageTable = std::vector<PageEntry>;

} // namespace cpe
