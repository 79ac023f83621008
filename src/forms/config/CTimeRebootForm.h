#pragma once

#include "forms/config/pending_save.h"
#include "forms/rules/tab_refusal.h"
#include "forms/rules/wireless_controls.h" // ControlFlags

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace cpe {

inline constexpr std::size_t kWeekDays = 7;

enum class RebootControl : int { kEnable, kHour, kMinute, kDay0, kEveryday = kDay0 + kWeekDays, kCount };
inline constexpr std::size_t kRebootControlCount = static_cast<std::size_t>(RebootControl::kCount);

struct RebootTabState {
    bool enabled = false;
    std::string hour, minute;           // digits
    std::array<bool, kWeekDays> days{}; // Monday first
    bool everyday = false;
};

struct RebootTabResult {
    RebootPayload payload{};
    bool changed = false;
};

// The scheduled reboot tab without its widgets: opened from the four reported bytes (on/off, the
// weekday bits and the minute of the day), it follows the "Enable" and "Everyday" boxes and on
// Save checks the time and the days and rebuilds the four bytes.
class CTimeRebootForm {
public:
    // Byte 0 on/off, byte 1 weekday bits, bytes 2 and 3 the minute of the day (little-endian).
    explicit CTimeRebootForm(std::uint32_t reported);

    RebootTabState& state() { return state_; }
    const RebootTabState& state() const { return state_; }
    const ControlFlags& flags(RebootControl c) const { return flags_[static_cast<std::size_t>(c)]; }
    const RebootPayload& lastCollected() const { return lastCollected_; }

    void OnEnableClicked(bool checked);
    void OnEverydayClicked(bool checked);

    std::optional<TabRefusal> Collect(RebootTabResult& result);

private:
    ControlFlags& Flags(RebootControl c) { return flags_[static_cast<std::size_t>(c)]; }
    ControlFlags& DayFlags(std::size_t day) {
        return flags_[static_cast<std::size_t>(RebootControl::kDay0) + day];
    }
    std::optional<TabRefusal> Validate() const;

    RebootPayload reported_{};
    RebootPayload lastCollected_{};
    RebootTabState state_;
    std::array<ControlFlags, kRebootControlCount> flags_{};
};

} // namespace cpe
