#pragma once

#include "shell/window/ShellLook.h"

#include <QWidget>

namespace cpe {

// The bridge wizard's last page (148): what Save will do, with its picture.
class CBridgeFinishDlg : public QWidget {
    Q_OBJECT
public:
    CBridgeFinishDlg(const ShellLook& look, QWidget* parent = nullptr);
};

} // namespace cpe
