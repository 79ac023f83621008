/*
 * Serves a device list form's current rows and columns to Qt views as a flat table; the model
 * keeps no copy of them. Every cell query finds the row and the column's kind, then answers each
 * role from the form's stored cell text, tick state, item data and status record. Reload resets
 * the model so views re-read counts and cells after the form changes. The tick column's header
 * reports the form's all-selected state and draws a style check box for it. Edits reach only name
 * cells and go to a callback; the form keeps the new text.
 */
#include "pages/common/DeviceListModel.h"

#include "shell/window/ShellLook.h" // Tr

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace cpe {
namespace {

// The header has no check cells of its own; the style's tick box, drawn into a picture.
QPixmap HeaderTickBox(bool ticked) {
    // The box is drawn at the device pixel ratio so it stays sharp; with no application object the
    // ratio falls back to 1. A ratio of 2 gives a 26×26 pixmap painted in 13×13 logical units.
    constexpr int kSize = 13;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap box(QSize(kSize, kSize) * ratio);
    box.setDevicePixelRatio(ratio);
    // The transparent fill leaves only the style's box over the header background.
    box.fill(Qt::transparent);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, kSize, kSize);
    option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    QPainter painter(&box);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return box;
}

} // namespace

DeviceListModel::DeviceListModel(DeviceListForm& form, Colours colours, QPixmap picture, QObject* parent)
    : QAbstractTableModel(parent), form_(form), colours_(colours), picture_(std::move(picture)) {}

void DeviceListModel::Reload() {
    // Nothing changes between begin and end: the rows live in the form, so the reset only makes
    // views query counts and data again.
    beginResetModel();
    endResetModel();
}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
    // A table has children only under the invisible root; any valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(form_.rows().size());
}

int DeviceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(form_.columns().size());
}

const DeviceRow* DeviceListModel::Row(const QModelIndex& index) const {
    // checkIndex rejects indexes from another model or past the current counts, so a stale index
    // after the form shrank gives null instead of reading past the rows.
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return nullptr;
    }
    return &form_.rows()[static_cast<std::size_t>(index.row())];
}

QColor DeviceListModel::StatusColour(int status) const {
    // Order matters: "Outline" wins over the failure test, then failures, then the online colour.
    // The default statusOnline is an invalid QColor, so then the plain text colour is used.
    if (status == kApOutline) {
        return colours_.offline;
    }
    if (IsFailureStatus(status)) {
        return colours_.statusFail;
    }
    return colours_.statusOnline.isValid() ? colours_.statusOnline : colours_.text;
}

QString CellText(const std::string& text) {
    // Each newline becomes a space, so "V1.2\nbuild 5" shows as "V1.2 build 5".
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

const ListColumn& DeviceListModel::Column(int column) const {
    // There is no bounds check; callers pass the column of an index already accepted by Row.
    return form_.columns()[static_cast<std::size_t>(column)];
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    const DeviceRow* row = Row(index);
    if (!row) {
        return {};
    }
    const CellKind kind = Column(index.column()).kind;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Check and picture cells show no text; their content comes from CheckStateRole and
        // DecorationRole.
        if (kind == CellKind::Check || kind == CellKind::Picture) {
            return {};
        }
        return CellText(row->cells[static_cast<std::size_t>(index.column())]);
    case Qt::ToolTipRole: // the whole text of cells the column is too narrow for
        if (kind == CellKind::Text || kind == CellKind::Serial) {
            const std::string& text = row->cells[static_cast<std::size_t>(index.column())];
            // An empty cell returns no tooltip at all rather than an empty one.
            return text.empty() ? QVariant() : QVariant(QString::fromStdString(text));
        }
        return {};
    case Qt::CheckStateRole:
        if (kind == CellKind::Check) {
            return row->ticked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::ForegroundRole:
        // A searched row takes the offline colour in every column, the status column included.
        if (row->searched) {
            return colours_.offline;
        }
        if (Column(index.column()).kind == CellKind::Text &&
            Column(index.column()).field == DeviceField::Status) {
            return StatusColour(row->record.ap_status());
        }
        return colours_.text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::DecorationRole:
        // A searched row never shows the picture, and a null picture shows in no row.
        if (kind == CellKind::Picture && !row->searched && !picture_.isNull()) {
            return picture_;
        }
        return {};
    case kItemDataRole:
        // Item data is exposed only in the serial column; flags() also reads it to keep searched
        // rows (kApSearched) out of renaming.
        if (kind == CellKind::Serial) {
            return row->itemData;
        }
        return {};
    default:
        return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range check uses columnCount() with the root parent; vertical headers get nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        const char* header = form_.columns()[static_cast<std::size_t>(section)].header;
        // An empty header gives an empty title instead of a translation lookup.
        return *header ? Tr(header) : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    if (form_.columns()[static_cast<std::size_t>(section)].kind == CellKind::Check) {
        // The header's tick box: the header view draws the decoration, the state is for readers.
        if (role == Qt::CheckStateRole) {
            return form_.allSelected() ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DecorationRole) {
            return HeaderTickBox(form_.allSelected());
        }
    }
    return {};
}

Qt::ItemFlags DeviceListModel::flags(const QModelIndex& index) const {
    const DeviceRow* row = Row(index);
    if (!row) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ListColumn& column = Column(index.column());
    // A name cell is editable only while name editing is on and the row is not a searched one.
    if (editableNames_ && column.kind == CellKind::Text && column.field == DeviceField::Name &&
        row->itemData != kApSearched) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool DeviceListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const DeviceRow* row = Row(index);
    // Running flags() again means a direct setData call follows the same editability rules as the
    // view.
    if (!row || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    // The model stores nothing; the change is accepted even with no callback set, and dataChanged
    // makes the view re-read what the form now holds.
    if (nameEdited_) {
        nameEdited_(index.row(), value.toString());
    }
    emit dataChanged(index, index);
    return true;
}

} // namespace cpe
