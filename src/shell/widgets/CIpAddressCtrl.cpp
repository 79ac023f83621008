/*
 * Implements the four-field IPv4 editor. Each field is a frameless QLineEdit with a 0 to 255
 * validator, and the widget filters their key presses to move between fields on dot, arrows and
 * Backspace and to send Paste through PasteText. Typing a third digit jumps ahead and sets
 * advanced_, which the next key press consumes so a following dot does not skip a field. Typed
 * edits and pastes emit addressChanged with the bytes read from all four fields, and the widget
 * paints its own underline.
 */
#include "shell/widgets/CIpAddressCtrl.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <utility>

namespace cpe {
namespace {

constexpr int kFieldDigits = 3;
constexpr int kFieldWidth = 34;
const QColor kLine(207, 207, 207); // the underline of the console's edits
// 0 to 255 without leading zeros; a digit that would leave that range is not taken.
const QRegularExpression kOctet("^(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])?$");

} // namespace

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName("ipAddress");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 1); // room for the underline
    layout->setSpacing(0);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // A dot label goes before each field but the first, giving field, dot, field, dot,
            // field, dot, field.
            auto* dot = new QLabel(".", this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString("octet%1").arg(i));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(kFieldDigits);
        // For example, typing 2, 5 and 6 leaves 25, since 256 is outside the pattern.
        edit->setValidator(new QRegularExpressionValidator(kOctet, edit));
        edit->setContextMenuPolicy(Qt::NoContextMenu); // pasting goes through PasteText
        edit->setFixedWidth(kFieldWidth);
        // The control filters its own fields' key presses; see eventFilter.
        edit->installEventFilter(this);
        // textEdited fires only for typing, not setText, so setAddress and PasteText never trigger
        // the jump; a third digit in fields 0 to 2 moves on with the next field's text selected.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.size() == kFieldDigits && i < 3) {
                FocusField(i + 1, false);
                advanced_ = true;
            }
            emit addressChanged(address());
        });
        fields_[static_cast<std::size_t>(i)] = edit;
        layout->addWidget(edit);
    }
    layout->addStretch();
    // Focus given to the control lands in the first field.
    setFocusProxy(fields_[0]);
}

IpBytes CIpAddressCtrl::address() const {
    IpBytes bytes{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // A blank field gives toInt 0; the clamp covers text set without the validator. E.g.
        // fields "192", "168", "" and "1" read as 192.168.0.1.
        bytes[i] = static_cast<std::uint8_t>(std::clamp(fields_[i]->text().toInt(), 0, 255));
    }
    return bytes;
}

void CIpAddressCtrl::setAddress(const IpBytes& address) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->setText(QString::number(address[i]));
    }
}

bool CIpAddressCtrl::isBlank() const {
    return std::all_of(fields_.begin(), fields_.end(),
                       [](const QLineEdit* f) { return f->text().isEmpty(); });
}

std::u32string CIpAddressCtrl::dottedText() const {
    if (isBlank()) {
        return {};
    }
    const IpBytes a = address();
    const std::string text = std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) +
                             "." + std::to_string(a[3]);
    return {text.begin(), text.end()}; // digits and dots only
}

void CIpAddressCtrl::clear() {
    for (QLineEdit* field : fields_) {
        field->clear();
    }
}

void CIpAddressCtrl::FocusField(int index, bool atEnd) {
    // atEnd puts the cursor after the text, as used when moving back; otherwise the text is
    // selected so the next digit replaces it.
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    field->setFocus();
    if (atEnd) {
        field->setCursorPosition(static_cast<int>(field->text().size()));
    } else {
        field->selectAll();
    }
}

bool CIpAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled; every other event keeps the base behaviour.
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto at = std::find(fields_.begin(), fields_.end(), watched);
    if (at == fields_.end()) {
        // Key presses on anything but the four fields pass through.
        return false;
    }
    const int index = static_cast<int>(at - fields_.begin());
    QLineEdit* field = *at;
    // The third digit has already moved on: the dot the operator types after it closes that same
    // field and must not skip the next one.
    const bool justAdvanced = std::exchange(advanced_, false);
    // Paste is consumed even when PasteText refuses the text, so an invalid paste leaves the field
    // as it was.
    if (key->matches(QKeySequence::Paste)) {
        PasteText(index, QGuiApplication::clipboard()->text());
        return true;
    }
    const bool dot = key->text() == "." || key->key() == Qt::Key_Period;
    if (dot) {
        // An empty field or the last field keeps focus. E.g. typing 192 moves to the next field,
        // and the dot typed next is swallowed there instead of moving on again.
        if (index < 3 && !field->text().isEmpty() && !justAdvanced) {
            FocusField(index + 1, false);
        }
        return true; // a dot is never part of a field
    }
    // Backspace crosses fields only at position 0 with no selection, so deleting selected text
    // stays inside the field.
    if (key->key() == Qt::Key_Backspace && field->cursorPosition() == 0 && !field->hasSelectedText() &&
        index > 0) {
        FocusField(index - 1, true);
        return true;
    }
    // Right and Left cross fields only at the edge of the text, landing at the start (selected) or
    // end of the neighbour.
    if (key->key() == Qt::Key_Right && field->cursorPosition() == field->text().size() && index < 3) {
        FocusField(index + 1, false);
        return true;
    }
    if (key->key() == Qt::Key_Left && field->cursorPosition() == 0 && index > 0) {
        FocusField(index - 1, true);
        return true;
    }
    return false;
}

bool CIpAddressCtrl::PasteText(int index, const QString& text) {
    const QStringList parts = text.trimmed().split('.');
    // A whole address fills the control; a shorter dotted run fills the fields from this one on.
    const int first = parts.size() == static_cast<int>(fields_.size()) ? 0 : index;
    // E.g. "10.0" pasted in field 3 gives 3 + 2 > 4 and is refused, while in field 2 it fills
    // fields 2 and 3; a number without dots fills only the current field.
    if (first + parts.size() > static_cast<int>(fields_.size())) {
        return false;
    }
    // Every part is checked before any field is written.
    for (const QString& part : parts) {
        const QString octet = part.trimmed();
        if (octet.isEmpty() || !kOctet.match(octet).hasMatch()) {
            return false; // nothing half-pasted
        }
    }
    for (int i = 0; i < parts.size(); ++i) {
        fields_[static_cast<std::size_t>(first + i)]->setText(parts[i].trimmed());
    }
    // Focus ends after the text of the last field filled, e.g. field 3 for a whole address.
    FocusField(first + static_cast<int>(parts.size()) - 1, true);
    emit addressChanged(address());
    return true;
}

void CIpAddressCtrl::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(kLine);
    // The underline fills the bottom pixel row that the layout's 1-pixel bottom margin leaves
    // free.
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void CIpAddressCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A disabled control takes the window colour instead of the base colour; the base class
        // then handles the event too.
        setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Window);
    }
    QWidget::changeEvent(event);
}

} // namespace cpe
