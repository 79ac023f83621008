#pragma once

#include "PageFixture.h"
#include "pages/status/CStatusDlg.h"

#include <chrono>
#include <functional>

namespace cpe::e2e {

// The status page on the device stack, with cpe-sim.
class StatusPageFixture : public PageFixture<CStatusDlg> {
protected:
    // Runs the event loop, one discovery tick of the page per `tickEvery`, until `done` or `timeout`.
    bool TickUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                   std::chrono::milliseconds tickEvery = std::chrono::milliseconds(1000));
    int StoredRows() const; // rows of the shown page with a stored report
    int SearchedRows() const;
};

} // namespace cpe::e2e
