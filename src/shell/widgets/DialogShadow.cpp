/*
 * Keeps a shadow window in step with one dialog. The constructor parents the shadow to the
 * dialog's owning window when there is one, watches the dialog through an event filter, and
 * deletes itself once the dialog is destroyed. Show, move and resize copy the dialog's frame
 * geometry grown by kSpread, and hide hides it. A resize masks the shadow to the band outside the
 * dialog, and paint fills that band with grey rings.
 */
#include "shell/widgets/DialogShadow.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace cpe {

DialogShadow::DialogShadow(QWidget* dialog)
    : QWidget(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                  Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      dialog_(dialog) {
    setObjectName("dialogShadow");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    dialog_->installEventFilter(this);
    // deleteLater once the dialog is gone, so the shadow never outlives the window it tracks.
    connect(dialog_, &QObject::destroyed, this, &QObject::deleteLater);
}

bool DialogShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_) {
        switch (event->type()) {
        case QEvent::Show:
            Follow();
            show();
            // The shadow is shown after the dialog, so without this it would stack above it.
            dialog_->raise(); // the dialog stays above its shadow
            break;
        case QEvent::Move:
        case QEvent::Resize:
            Follow();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Example: dialog frame at (100,100), 300 by 200, gives a shadow at (95,97), 310 by 210: 5 pixels
// at the sides, 3 above, 7 below.
void DialogShadow::Follow() {
    // A little lower than wide: light falls from above.
    setGeometry(dialog_->frameGeometry().adjusted(-kSpread, -kSpread + 2, kSpread, kSpread + 2));
}

void DialogShadow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The inner rectangle is the dialog's own area, so only the band round it stays visible and
    // clickable.
    const QRect inner = rect().adjusted(kSpread, kSpread - 2, -kSpread, -kSpread - 2);
    setMask(QRegion(rect()).subtracted(QRegion(inner)));
}

void DialogShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    // Rings from the outside in, each a step darker: a soft edge on the light pages behind.
    constexpr int kLightest = 236, kStep = 12;
    for (int i = 0; i < kSpread; ++i) {
        // Ring 0 is grey 236 and ring 4 is 188; each ring is inset one pixel more and overpaints
        // the last.
        const int grey = kLightest - i * kStep;
        p.setBrush(QColor(grey, grey, grey));
        p.drawRect(QRect(rect()).adjusted(i, i, -i, -i));
    }
}

} // namespace cpe
