#pragma once

#include "forms/bridge/BridgeSurveyForm.h"
#include "pages/common/QtPageServices.h"
#include "shell/window/ShellLook.h"

#include <QWidget>
#include <memory>

class QLabel;
class QTableView;

namespace cpe {

class CTButtonPicture;
class CTPicture;
class SurveyListModel;

// The wizard's survey page (149): the access points the chosen device hears, with their signal
// marks; the operator ticks the one to join. A survey starts when the page is first shown and on
// the refresh button; showing it again ("Back") keeps the list. The behaviour is in
// BridgeSurveyForm.
class CBridgeSearcgAPDlg : public QWidget, public ISurveySelection {
    Q_OBJECT
public:
    static constexpr QSize kSize{700, 330};

    CBridgeSearcgAPDlg(const ShellLook& look, ISurveyStore& store, IPageLink& link,
                       ISurveyRequester& requester, QWidget* parent = nullptr);
    ~CBridgeSearcgAPDlg() override;

    void StartSurvey();
    std::string TickedApMac() const override;

    // The survey tick (timer 1000); tests call it instead of waiting a second.
    void OnTimer(int id);
    void OnHeaderClicked(int column);
    void OnCellClicked(const QModelIndex& index);

    BridgeSurveyForm& form() { return *form_; }
    PageTimerSet& timers() { return *timers_; }
    QTableView* grid() const { return grid_; }
    SurveyListModel* model() const { return model_; }
    CTButtonPicture* refreshButton() const { return refresh_; }
    QLabel* scanningLabel() const { return scanning_; }
    CTPicture* animation() const { return animation_; }

signals:
    void nextEnabledChanged(bool enabled);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ShellLook look_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<BridgeSurveyForm> form_;
    SurveyListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    CTButtonPicture* refresh_ = nullptr;
    CTPicture* animation_ = nullptr;
    QLabel* scanning_ = nullptr;
    bool surveyed_ = false;
    bool nextEnabled_ = false;

    void BuildGrid();
    void BuildScanning();
    void Sync();
};

} // namespace cpe
