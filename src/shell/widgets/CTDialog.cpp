/*
 * Gives every page and dialog its look and behaviour. Each paint draws, in order, the stretched
 * background picture or else the fill colour, then the decorative lines, then the 1-pixel frame,
 * and last calls ApplyRegion, which builds the rounded mask at most once per size or diameter. Key
 * handling swallows Enter and sends Escape to OnEscape only when cancelling is switched on.
 * Dragging keeps the offset between the cursor and the top-level window's frame, so a child panel
 * drags its whole window.
 */
#include "shell/widgets/CTDialog.h"

#include "shell/widgets/DialogShadow.h"
#include "shell/widgets/skin_assets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace cpe {

CTDialog::CTDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    // QDialog adds Qt::Dialog to the flags it is given, so a parented panel built with no flags
    // must have them reset here or it would open as a separate window.
    if (parent && flags == Qt::Widget) {
        setWindowFlags(Qt::Widget); // a page or panel inside its parent, not a window of its own
    }
}

void CTDialog::SetBackgroundPicture(const QString& path) {
    background_ = LoadSkinPixmap(path);
    update();
}

void CTDialog::SetFillColor(const QColor& colour) {
    fill_ = true;
    fillColour_ = colour;
    update();
}

void CTDialog::SetLineColor(const QColor& colour, int width) {
    lineColour_ = colour;
    lineWidth_ = std::max(1, width);
    update();
}

void CTDialog::SetFrameColor(const QColor& colour) {
    frameColour_ = colour;
    update();
}

void CTDialog::MakeSkinnedDialog(const QColor& line) {
    SetFrameColor(line);
    SetCancelOnEscape(true);
    // A child panel is not a window and gets no shadow; the flag keeps a second call from stacking
    // another shadow.
    if (!shadowed_ && isWindow()) {
        new DialogShadow(this); // lives with the dialog
        shadowed_ = true;
    }
}

void CTDialog::AddLine(const QLine& line) {
    lines_.push_back(line);
    update();
}

void CTDialog::SetCornerDiameter(int diameter) {
    // A negative diameter is taken as 0, which turns rounding off; clearing regionApplied_ makes
    // the next paint rebuild the mask.
    corner_ = std::max(0, diameter);
    regionApplied_ = false;
    update();
}

void CTDialog::SetOpacity(int opacity) {
    opacity_ = opacity;
}

void CTDialog::ApplyRegion() {
    if (corner_ <= 0 || regionApplied_) {
        return;
    }
    QPainterPath path;
    // The diameter is halved into a corner radius, e.g. 8 gives 4; the extra pixel in width and
    // height keeps the last column and row inside the polygon.
    const double r = corner_ / 2.0;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), r, r);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    if (opacity_ != 255) {
        // Any opacity other than 255 gives the same 200/255 window opacity, about 0.78.
        setWindowOpacity(200.0 / 255.0);
        layered_ = true;
    }
    regionApplied_ = true;
    update();
}

void CTDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only a mask already applied is rebuilt here; before that, the first paint builds it.
    if (regionApplied_) {
        regionApplied_ = false; // the rounded outline follows the new size
        ApplyRegion();
    }
}

void CTDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!background_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), background_);
    } else if (fill_) {
        p.fillRect(rect(), fillColour_);
    }
    if (!lines_.empty()) {
        p.setPen(QPen(lineColour_, lineWidth_, Qt::SolidLine));
        for (const QLine& l : lines_) {
            p.drawLine(l);
        }
    }
    if (frameColour_.isValid()) {
        p.setPen(QPen(frameColour_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    ApplyRegion();
}

void CTDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        // Escape is accepted even when cancelling is off, so QDialog's own reject never runs on
        // pages or the main window.
        if (cancelOnEscape_) {
            OnEscape();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept(); // never the default button
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CTDialog::mousePressEvent(QMouseEvent* event) {
    if (drag_ && event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Example: cursor at (500,300), window frame at (400,250), offset (100,50); a move to
        // (520,310) puts the window at (420,260).
        dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CTDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

// Any release ends a drag, whichever button is let go.
void CTDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_) {
        dragging_ = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

} // namespace cpe
