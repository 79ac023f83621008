#pragma once

#include "forms/common/page_services.h"

#include <set>

namespace cpe::cli {

// A form's timers as a set the command ticks itself, at its own pace (`--tick-ms`).
class TickTimers final : public IPageTimers {
public:
    void StartTimer(int id, int, bool) override { active_.insert(id); }
    void KillTimer(int id) override { active_.erase(id); }
    std::set<int> active() const { return active_; }

private:
    std::set<int> active_;
};

} // namespace cpe::cli
