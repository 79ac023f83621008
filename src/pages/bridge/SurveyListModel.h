#pragma once

#include "forms/bridge/BridgeSurveyForm.h"
#include "forms/bridge/survey_texts.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPixmap>
#include <array>

namespace cpe {

// The survey grid over the survey form's rows: the tick in column 0, the texts centred, the
// signal mark in column 5.
class SurveyListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using SignalImages = std::array<QPixmap, kSignalImageCount>;

    SurveyListModel(const BridgeSurveyForm& form, SignalImages images, QColor text,
                    QObject* parent = nullptr);

    void Reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const BridgeSurveyForm& form_;
    SignalImages images_;
    QColor text_;
};

} // namespace cpe
