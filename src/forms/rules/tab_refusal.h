#pragma once

#include "forms/common/page_services.h" // MessageIcon

#include <string>

namespace cpe {

// Why a tab refused Save: the text the message box shows (an English key, or a text already put
// together from translated parts), its icon and caption, and the control that takes the focus
// (kNoFocus: the focus stays where it is).
struct TabRefusal {
    static constexpr int kNoFocus = -1;

    std::string text;
    MessageIcon icon = MessageIcon::Warning;
    bool applicationCaption = false;
    int focus = kNoFocus;
};

// An exclamation box has an empty caption and moves the focus; a box without icon shows the
// application's title.
inline TabRefusal WarningRefusal(std::string text, int focus = TabRefusal::kNoFocus) {
    return {std::move(text), MessageIcon::Warning, false, focus};
}
inline TabRefusal PlainRefusal(std::string text) {
    return {std::move(text), MessageIcon::None, true, TabRefusal::kNoFocus};
}

} // namespace cpe
