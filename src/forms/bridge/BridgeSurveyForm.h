#pragma once

#include "forms/common/bridge_seams.h"
#include "forms/common/page_services.h"

#include <array>
#include <string>
#include <vector>

namespace cpe {

// Who sends the survey request for the survey page: the bridge page, which knows the device
// chosen with "Operate".
class ISurveyRequester {
public:
    virtual ~ISurveyRequester() = default;
    // Sends one survey request to the bridge target (an earlier send still running is stopped).
    virtual void RequestSurvey() = 0;
    virtual int TargetTypeCode() const = 0;
    // False while the latest request is still on its way out: until it is sent (which clears the
    // link's complete flag) the flag may still tell of the survey before.
    virtual bool RequestSent() const { return true; }
};

// One surveyed access point in the survey grid; texts UTF-8, one per column 1..4.
struct SurveyRow {
    config_otherwl_basic ap;
    std::array<std::string, 4> texts; // SSID, channel, MAC, security
    int signalImage = 0;
    bool ticked = false;
};

// The store's sort keys of the survey table.
enum SurveySortKey : int {
    kSurveyByMac = 0,
    kSurveyBySsid = 1,
    kSurveyByChannel = 2,
    kSurveyBySecureMode = 3,
    kSurveyBySignal = 4,
};

struct SurveyColumn {
    const char* header; // English key, translated when shown
    int width;
    int sortKey;
};

// The survey page without its widgets: a survey runs on a one-second tick until the device's
// answer is complete or 30 ticks have passed, then the grid lists the stored access points
// (strongest first at first); the operator ticks exactly one for the wizard's next page.
class BridgeSurveyForm : public ISurveySelection {
public:
    static constexpr int kSurveyTimer = 1000;
    static constexpr int kTickMs = 1000;
    static constexpr int kMaxTicks = 30;
    static constexpr int kCheckColumn = 0;
    static constexpr int kSignalColumn = 5;

    BridgeSurveyForm(ISurveyStore& store, IPageLink& link, ISurveyRequester& requester, IPageTimers& timers);

    void StartSurvey();
    void OnTimer(int id);
    void OnHeaderClicked(int column);
    void OnCellClicked(int row, int column); // row from 0 below the header
    // The wizard closed: the next survey starts from an empty table.
    void ClearTable();

    std::string TickedApMac() const override;

    const std::vector<SurveyRow>& rows() const { return rows_; }
    bool scanning() const { return scanning_; }
    bool nextEnabled() const { return nextEnabled_; }
    int ticks() const { return ticks_; }
    int sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }

private:
    ISurveyStore& store_;
    IPageLink& link_;
    ISurveyRequester& requester_;
    IPageTimers& timers_;
    std::vector<SurveyRow> rows_;
    bool ascending_ = false; // the direction flag: the first fill lists the strongest signal first
    int sortColumn_ = kSignalColumn;
    int ticks_ = 0;
    bool scanning_ = false;
    bool nextEnabled_ = false;

    void Fill(bool ascending, int column);
};

// The survey grid's six columns: tick, SSID, channel, MAC, security, signal.
const std::array<SurveyColumn, 6>& SurveyColumns();

// Device types whose survey request goes out again at every tick until the answer is complete.
bool ResendsSurveyEveryTick(int typeCode);

} // namespace cpe
