#pragma once

#include "core/address_bytes.h"

#include <QWidget>
#include <array>
#include <string>

class QLineEdit;

namespace cpe {

// An IPv4 address control: four number fields of 0 to 255 with dots between. Typing a dot or the
// third digit moves to the next field (a dot right after that move is taken as the same step),
// Backspace at the start of a field to the previous one, and pasting a dotted address fills the
// fields. A blank field reads as 0.
class CIpAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);

    IpBytes address() const;
    void setAddress(const IpBytes& address);
    bool isBlank() const;
    // "a.b.c.d" as the address rules read it; empty while every field is blank.
    std::u32string dottedText() const;
    void clear();
    QLineEdit* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
    // "a.b.c.d" fills the four fields, a shorter dotted run the fields from `index` on; text that
    // is no such run changes nothing and gives false.
    bool PasteText(int index, const QString& text);

signals:
    void addressChanged(const cpe::IpBytes& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FocusField(int index, bool atEnd);

    std::array<QLineEdit*, 4> fields_{};
    bool advanced_ = false; // the last key's digit moved to the next field
};

} // namespace cpe
