/*
 * Implements a picture button that paints one of four skin images picked by state, with its
 * caption drawn over it. Hover comes from enter and leave events, press from QAbstractButton's
 * down state, and the checked flag forces the pressed image, the active colour and bold text.
 * Focus that arrives by Tab or Backtab is recorded in keyboardFocus_. Every setter calls update,
 * so the next paint reflects it.
 */
#include "shell/widgets/CTButtonPicture.h"

#include "shell/widgets/skin_assets.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>

namespace cpe {

CTButtonPicture::CTButtonPicture(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QAbstractButton::setFont(SkinFont("Arial", 16, 0));
}

void CTButtonPicture::SetImages(const QString& normal, const QString& hover, const QString& pressed,
                                const QString& disabled) {
    // images_ is indexed by the values state() returns, so this order has to follow those
    // constants.
    images_ = {LoadSkinPixmap(normal), LoadSkinPixmap(hover), LoadSkinPixmap(pressed),
               LoadSkinPixmap(disabled)};
    // sizeHint follows the normal image, so the layout is told the hint may have changed.
    updateGeometry();
    update();
}

void CTButtonPicture::SetText(const QString& text) {
    setText(text);
    // Line breaks in a caption become spaces in the accessible name.
    setAccessibleName(QString(text).replace('\n', ' '));
    update();
}

void CTButtonPicture::SetDescription(const QString& description) {
    setToolTip(description);
    setAccessibleDescription(description);
    // The description becomes the accessible name only for a button without text.
    if (text().isEmpty()) {
        setAccessibleName(description);
    }
}

void CTButtonPicture::SetFont(const QString& face, int height, int weight) {
    QAbstractButton::setFont(SkinFont(face, height, weight));
    update();
}

void CTButtonPicture::SetTextColors(const QColor& normal, const QColor& hoverPressed,
                                    const QColor& disabled) {
    normalColour_ = normal;
    activeColour_ = hoverPressed;
    disabledColour_ = disabled;
    update();
}

void CTButtonPicture::SetAlignment(int alignment, int margin) {
    alignment_ = alignment;
    margin_ = margin;
    update();
}

void CTButtonPicture::SetHoverFrame(bool on) {
    hoverFrame_ = on;
    update();
}

void CTButtonPicture::SetCheckedFlag(bool on) {
    // Repaints only when the flag really changes.
    if (checked_ != on) {
        checked_ = on;
        update();
    }
}

int CTButtonPicture::state() const {
    // Disabled outranks pressed, and pressed outranks hover.
    if (!isEnabled()) {
        return kDisabled;
    }
    if (isDown()) {
        return kPressed;
    }
    return hovered_ ? kHover : kNormal;
}

QSize CTButtonPicture::sizeHint() const {
    if (!images_[kNormal].isNull()) {
        return images_[kNormal].deviceIndependentSize().toSize();
    }
    const QSize text = fontMetrics().size(0, this->text());
    // Without a normal image, the hint is the text's size plus 8 pixels on each side horizontally
    // and 4 vertically.
    return text + QSize(16, 8);
}

void CTButtonPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int s = state();
    // A checked button shows its pressed image in every state, disabled included.
    const QPixmap& image = images_[checked_ ? kPressed : s];
    // A button whose disabled picture is its normal one fades, so it reads as disabled while its
    // caption stays legible.
    const bool fade = s == kDisabled && image.cacheKey() == images_[kNormal].cacheKey();
    if (!image.isNull()) {
        p.setOpacity(fade ? kDisabledOpacity : 1.0);
        const QSizeF natural = image.deviceIndependentSize();
        // A picture larger than the button is scaled into it; a smaller one is drawn at its
        // natural size from the top-left corner.
        if (natural.width() > width() || natural.height() > height()) {
            p.drawPixmap(rect(), image);
        } else {
            p.drawPixmap(QPointF(0, 0), image);
        }
        p.setOpacity(1.0);
    }
    if (!text().isEmpty()) {
        QFont f = font();
        f.setBold(checked_ || f.bold());
        // A translation longer than the button gets a smaller font rather than clipped words.
        while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(text()) > width() - 4) {
            // E.g. a 16-pixel font on an 80-pixel button shrinks one pixel at a time until the
            // text fits in 76 pixels or the size reaches 9.
            f.setPixelSize(f.pixelSize() - 1);
        }
        p.setFont(f);
        // Disabled wins over checked for the colour; checked, hover and pressed all share the
        // active colour.
        const QColor colour = s == kDisabled                               ? disabledColour_
                              : (checked_ || s == kHover || s == kPressed) ? activeColour_
                                                                           : normalColour_;
        p.setPen(colour);
        const QSize extent = QFontMetrics(f).size(0, text());
        // PlaceText gives the top-left of the text box from the alignment and margin, and the text
        // is centred in that box.
        const TextOrigin o =
            PlaceText(alignment_, margin_, extent.width(), extent.height(), width(), height());
        p.drawText(QRect(o.x, o.y, extent.width(), extent.height()), Qt::AlignCenter, text());
    }
    // The translucent white outline appears only when SetHoverFrame turned it on and the button is
    // hovered.
    if (hoverFrame_ && s == kHover) {
        p.setPen(QColor(255, 255, 255, 140));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (showsFocusFrame()) {
        p.setPen(QPen(QColor(237, 112, 32), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void CTButtonPicture::enterEvent(QEnterEvent* event) {
    // A disabled button never marks itself hovered, while leaving always clears the flag.
    if (isEnabled()) {
        hovered_ = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CTButtonPicture::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CTButtonPicture::focusInEvent(QFocusEvent* event) {
    // Only Tab and Backtab count as keyboard focus; focus from a click or from code clears it.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void CTButtonPicture::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

} // namespace cpe
