/*
 * Maps the four reported reboot bytes to the tab's edit state and flags, and rebuilds them on
 * Save. The constructor unpacks the bytes and drives the Enable and Everyday handlers to set the
 * enabled flags. It then fills the day boxes and the time. Collect validates only an enabled
 * schedule. It copies the reported bytes, so a disabled schedule keeps its days and time and only
 * byte 0 becomes 0.
 */
#include "forms/config/CTimeRebootForm.h"

#include "lang/language.h"
#include "link/bytes.h"

#include <algorithm>

namespace cpe {
namespace {

using C = RebootControl;

constexpr std::size_t kEnableByte = 0;
constexpr std::size_t kDaysByte = 1;
constexpr std::size_t kTimeBytes = 2;
constexpr std::uint8_t kMondayBit = 0x02;
// Day bits 1 to 7 (Monday 0x02 up to Sunday 0x80); bit 0 is no day.
constexpr std::uint8_t kAllDays = 0xFE;
constexpr int kMinutesPerHour = 60;
constexpr int kLastHour = 23;

std::uint8_t DayBit(std::size_t day) {
    return static_cast<std::uint8_t>(kMondayBit << day);
}

// A digits-only edit as a number; empty reads 0, anything but digits -1, and a number too long
// to hold stays too large.
long Number(const std::string& text) {
    constexpr long kTooLarge = 100000;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        // Clamped so a long digit string cannot overflow; "99999999" reads 100000 and then fails
        // the hour or minute range.
        value = std::min(kTooLarge, value * 10 + (c - '0'));
    }
    return value;
}

} // namespace

CTimeRebootForm::CTimeRebootForm(std::uint32_t reported) {
    PutU32(reported_.data(), reported);
    lastCollected_ = reported_;
    // Both handlers write the day flags, so order matters: enabled ends with the day boxes usable,
    // and disabled ends with them all off.
    if (reported_[kEnableByte] != 0) {
        OnEnableClicked(true);
        OnEverydayClicked(false);
    } else {
        OnEverydayClicked(false);
        OnEnableClicked(false);
    }
    for (std::size_t day = 0; day < kWeekDays; ++day) {
        state_.days[day] = (reported_[kDaysByte] & DayBit(day)) != 0;
    }
    // Checked to match the seven days; the day boxes keep the state the opening gave them.
    state_.everyday = (reported_[kDaysByte] & kAllDays) == kAllDays;
    // A stored 720 shows as hour "12" and minute "0".
    const int minutes = GetU16(&reported_[kTimeBytes]);
    state_.hour = std::to_string(minutes / kMinutesPerHour);
    state_.minute = std::to_string(minutes % kMinutesPerHour);
}

void CTimeRebootForm::OnEnableClicked(bool checked) {
    state_.enabled = checked;
    Flags(C::kHour).enabled = Flags(C::kMinute).enabled = Flags(C::kEveryday).enabled = checked;
    for (std::size_t day = 0; day < kWeekDays; ++day) {
        DayFlags(day).enabled = checked;
    }
}

void CTimeRebootForm::OnEverydayClicked(bool checked) {
    state_.everyday = checked;
    state_.days.fill(checked);
    for (std::size_t day = 0; day < kWeekDays; ++day) {
        DayFlags(day).enabled = !checked;
    }
}

std::optional<TabRefusal> CTimeRebootForm::Validate() const {
    // Tested before Number, which would read an empty edit as 0.
    if (state_.hour.empty() || state_.minute.empty()) {
        return WarningRefusal(CPE_TR("The time can not be empty!"));
    }
    const long hour = Number(state_.hour);
    const long minute = Number(state_.minute);
    if (hour < 0 || hour > kLastHour || minute < 0 || minute >= kMinutesPerHour) {
        return WarningRefusal(CPE_TR("The time is error!"));
    }
    const bool anyDay =
        state_.everyday || std::find(state_.days.begin(), state_.days.end(), true) != state_.days.end();
    if (!anyDay) {
        return WarningRefusal(CPE_TR("Please selectting the day that you want to reboot!"));
    }
    return std::nullopt;
}

std::optional<TabRefusal> CTimeRebootForm::Collect(RebootTabResult& result) {
    result = RebootTabResult{};
    // A copy of the report, so a disabled schedule changes only the enable byte.
    RebootPayload payload = reported_;
    if (!state_.enabled) {
        payload[kEnableByte] = 0;
    } else {
        if (auto refusal = Validate()) {
            return refusal;
        }
        payload[kEnableByte] = 1;
        // Rebuilt only from the day boxes; Everyday has already filled them through its handler.
        payload[kDaysByte] = 0;
        for (std::size_t day = 0; day < kWeekDays; ++day) {
            if (state_.days[day]) {
                payload[kDaysByte] |= DayBit(day);
            }
        }
        // Hour "7" and minute "30" give 450 minutes.
        const long minutes = Number(state_.hour) * kMinutesPerHour + Number(state_.minute);
        PutU16(&payload[kTimeBytes], static_cast<std::uint16_t>(minutes));
    }
    // Any byte difference counts; lastCollected_ is updated even when nothing changed.
    result.changed = payload != reported_;
    result.payload = payload;
    lastCollected_ = payload;
    return std::nullopt;
}

} // namespace cpe
