/*
 * Drives the survey grid from a one-second timer. StartSurvey empties the rows and the store,
 * sends one request through the requester and starts the tick. OnTimer stops at the tick cap or
 * once the sent request's answer is complete, and then Fill reads the stored access points sorted
 * by the current column. Header clicks re-sort by flipping the direction. Clicks in the tick
 * column keep at most one row ticked, which decides nextEnabled and what TickedApMac reports.
 */
#include "forms/bridge/BridgeSurveyForm.h"

#include "core/CodePage.h"
#include "forms/bridge/survey_texts.h"
#include "lang/language.h"
#include "link/bytes.h"

#include <algorithm>

namespace cpe {
namespace {

SurveyRow MakeSurveyRow(const config_otherwl_basic& ap) {
    SurveyRow row;
    row.ap = ap;
    // These are grid columns 1 to 4. The SSID bytes go from the console code page to UTF-8, and
    // the MAC text here is what TickedApMac returns.
    row.texts = {ConsoleCodePage().ToUtf8(ap.ssid()), std::to_string(ap.channel()), MacText(ap.mac()),
                 SurveySecurityText(ap.secure_mode())};
    row.signalImage = SignalImageIndex(ap.signal());
    return row;
}

} // namespace

const std::array<SurveyColumn, 6>& SurveyColumns() {
    static const std::array<SurveyColumn, 6> columns = {{
        {CPE_TR("Select"), 40, kSurveyBySsid},
        {CPE_TR("SingleName"), 140, kSurveyBySsid},
        {CPE_TR("Channel"), 70, kSurveyByChannel},
        {CPE_TR("MAC"), 120, kSurveyByMac},
        {CPE_TR("Secure"), 120, kSurveyBySecureMode},
        {CPE_TR("SingleStrength"), 60, kSurveyBySignal},
    }};
    return columns;
}

bool ResendsSurveyEveryTick(int typeCode) {
    // Any type code not in this list sends the survey only once, from StartSurvey.
    static constexpr std::array<int, 4> kTypes = {33, 81, 286, 287};
    return std::find(kTypes.begin(), kTypes.end(), typeCode) != kTypes.end();
}

BridgeSurveyForm::BridgeSurveyForm(ISurveyStore& store, IPageLink& link, ISurveyRequester& requester,
                                   IPageTimers& timers)
    : store_(store), link_(link), requester_(requester), timers_(timers) {}

void BridgeSurveyForm::StartSurvey() {
    rows_.clear();
    scanning_ = true;
    nextEnabled_ = false;
    store_.ClearOtherApInfo();
    requester_.RequestSurvey();
    ticks_ = 0;
    timers_.StartTimer(kSurveyTimer, kTickMs, false);
}

void BridgeSurveyForm::OnTimer(int id) {
    if (id != kSurveyTimer || !scanning_) {
        return;
    }
    ++ticks_;
    // Both stop conditions end in the same fill. With 30 ticks of 1000 ms, a device that never
    // completes still gets its grid after about 30 seconds, listing whatever the store holds.
    if (ticks_ >= kMaxTicks || (requester_.RequestSent() && link_.SurveyComplete())) {
        timers_.KillTimer(kSurveyTimer);
        scanning_ = false;
        Fill(ascending_, sortColumn_);
        return;
    }
    if (ResendsSurveyEveryTick(requester_.TargetTypeCode())) {
        requester_.RequestSurvey();
    }
}

void BridgeSurveyForm::OnHeaderClicked(int column) {
    // Column 0 is the tick column and has no sort, and columns past the last are ignored.
    if (column <= kCheckColumn || column >= static_cast<int>(SurveyColumns().size())) {
        return;
    }
    // The direction flips on every accepted click, even when the column changes, so a new column
    // can start in either direction.
    ascending_ = !ascending_;
    Fill(ascending_, column);
}

void BridgeSurveyForm::OnCellClicked(int row, int column) {
    if (column != kCheckColumn || row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    SurveyRow& chosen = rows_[static_cast<std::size_t>(row)];
    // Clicking the ticked row unticks it and leaves none, while clicking another row moves the
    // tick there.
    const bool tick = !chosen.ticked;
    for (SurveyRow& other : rows_) {
        other.ticked = false;
    }
    chosen.ticked = tick;
    nextEnabled_ = tick;
}

void BridgeSurveyForm::ClearTable() {
    store_.ClearOtherApInfo();
}

std::string BridgeSurveyForm::TickedApMac() const {
    const auto it = std::find_if(rows_.begin(), rows_.end(), [](const SurveyRow& r) { return r.ticked; });
    return it == rows_.end() ? std::string() : it->texts[2];
}

void BridgeSurveyForm::Fill(bool ascending, int column) {
    rows_.clear();
    // A new list has no tick, so there is nothing for "Next" to take.
    nextEnabled_ = false;
    const auto& columns = SurveyColumns();
    // With the initial sortColumn_ of 5 and ascending_ false, the first fill asks the store for
    // kSurveyBySignal, descending.
    const int key = column > kCheckColumn && column < static_cast<int>(columns.size())
                        ? columns[static_cast<std::size_t>(column)].sortKey
                        : kSurveyBySsid;
    std::vector<config_otherwl_basic> list;
    // A failed read lists nothing rather than a partial list.
    if (!store_.GetOtherApList(key, list, ascending)) {
        list.clear();
    }
    sortColumn_ = column;
    for (const config_otherwl_basic& ap : list) {
        rows_.push_back(MakeSurveyRow(ap));
    }
}

} // namespace cpe
