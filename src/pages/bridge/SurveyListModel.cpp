/*
 * Presents BridgeSurveyForm's rows as a flat table without keeping a copy. Every call reads the
 * form, so Reload only announces a reset for views to read again. The tick column carries the
 * check state. The columns between the tick and the signal column carry the row's texts. The
 * signal column shows one of the preloaded images.
 */
#include "pages/bridge/SurveyListModel.h"

#include "forms/bridge/survey_texts.h"
#include "lang/language.h"
#include "shell/window/ShellLook.h"

namespace cpe {

SurveyListModel::SurveyListModel(const BridgeSurveyForm& form, SignalImages images, QColor text,
                                 QObject* parent)
    : QAbstractTableModel(parent), form_(form), images_(std::move(images)), text_(text) {}

void SurveyListModel::Reload() {
    // An empty reset pair is enough because the rows live in the form. Views drop whatever they
    // cached and ask again.
    beginResetModel();
    endResetModel();
}

int SurveyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(form_.rows().size());
}

int SurveyListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(SurveyColumns().size());
}

QVariant SurveyListModel::data(const QModelIndex& index, int role) const {
    // checkIndex rejects invalid or out-of-range indexes and any index with a parent before the
    // row vector is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const SurveyRow& row = form_.rows()[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    const bool text = column > BridgeSurveyForm::kCheckColumn && column < BridgeSurveyForm::kSignalColumn;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // column - 1 assumes the tick sits in column 0, so column 1 reads texts[0].
        return text ? QVariant(QString::fromStdString(row.texts[static_cast<std::size_t>(column - 1)]))
                    : QVariant();
    case Qt::CheckStateRole:
        return column == BridgeSurveyForm::kCheckColumn ? QVariant(row.ticked ? Qt::Checked : Qt::Unchecked)
                                                        : QVariant();
    case Qt::DecorationRole:
        if (column == BridgeSurveyForm::kSignalColumn) {
            // signalImage indexes the fixed image array directly.
            return images_[static_cast<std::size_t>(row.signalImage)];
        }
        return {};
    case Qt::ForegroundRole:
        return text_;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant SurveyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display titles are given; an out-of-range section gets an empty value.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) {
        return {};
    }
    return Tr(SurveyColumns()[static_cast<std::size_t>(section)].header);
}

} // namespace cpe
