#pragma once

#include <QWidget>

namespace cpe {

// A soft shadow round a frameless dialog window. Our dialogs draw no system frame, so without it
// they melt into the grid behind them. The shadow is a click-through window of its own, masked to
// a band round the dialog and following it (shown, moved, resized and hidden with it), so the
// dialog's geometry and the positions of its controls stay exactly as laid out. It is drawn in
// opaque steps of grey, not with alpha: a desktop without a compositor shows translucent windows
// black.
class DialogShadow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpread = 5; // pixels of shadow round the dialog

    explicit DialogShadow(QWidget* dialog);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* dialog_;

    void Follow();
};

} // namespace cpe
