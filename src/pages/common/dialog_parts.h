#pragma once

#include "lang/language.h"
#include "shell/window/ShellLook.h"

#include <QRect>

class QLabel;
class QWidget;

namespace cpe {

class CTButtonPicture;

// The page title at the top left with its short accent line under it; `key` is translated.
QLabel* AddPageTitle(const ShellLook& look, const char* key, QWidget* page);

// Pieces the batch dialogs share: a translated label and a skinned button.
QLabel* MakeDialogLabel(const ShellLook& look, const char* key, const QRect& geometry, QWidget* parent);
// A skinned text button; `image` is the skin picture of all four states.
CTButtonPicture* MakeDialogButton(const ShellLook& look, const char* key, const QRect& geometry,
                                  QWidget* parent, const char* image = "btn_config.bmp");
// The dialog's look: fill, title band and the close button at the top right.
CTButtonPicture* DecorateDialog(const ShellLook& look, const char* titleKey, QWidget* dialog);

} // namespace cpe
