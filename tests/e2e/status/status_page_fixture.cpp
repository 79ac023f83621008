/*
 * Drives the status page's discovery by hand and splits its listed rows into those with a stored
 * report and those only found by search.
 */
#include "status_page_fixture.h"

#include "pages/common/DeviceListModel.h"

namespace cpe::e2e {

// Each tick calls the page's discovery-timer handler directly, so discovery advances as if the
// page's own timer had fired.
bool StatusPageFixture::TickUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                                  std::chrono::milliseconds tickEvery) {
    return WaitUntil(done, timeout, {[this] { page->OnTimer(StatusPageForm::kDiscoveryTimer); }, tickEvery});
}

int StatusPageFixture::StoredRows() const {
    int n = 0;
    for (const DeviceRow& row : page->form().list().rows()) {
        n += row.searched ? 0 : 1;
    }
    return n;
}

// The remainder after stored rows, so stored and searched rows always add up to the list's row
// count.
int StatusPageFixture::SearchedRows() const {
    return static_cast<int>(page->form().list().rows().size()) - StoredRows();
}

} // namespace cpe::e2e
