#pragma once

#include "shell/widgets/CTDialog.h"
#include "shell/window/ShellLook.h"

namespace cpe {

class CChildDlg;
class CScrollBitmapWnd;

// The install help page (139): one large help picture in a scrolling window, in the language
// of the pack.
class CInstallHelpDlg : public CTDialog {
    Q_OBJECT
public:
    static constexpr int kPictureMargin = 5;

    CInstallHelpDlg(const ShellLook& look, CChildDlg* container);

    CScrollBitmapWnd* picture() const { return picture_; }
    const QString& picturePath() const { return path_; }

private:
    CScrollBitmapWnd* picture_;
    QString path_;
};

} // namespace cpe
