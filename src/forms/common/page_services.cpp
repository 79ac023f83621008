/*
 * Resets the filter, the capture devices, management and the stored lists, then discovers, so
 * answers fill the emptied lists.
 */
#include "forms/common/page_services.h"

namespace cpe {

void BeginDiscovery(IPageLink& link, bool macFilter, const MacBytes& mac) {
    link.SetFilter(macFilter, mac);
    link.RefreshCaptureDevices();
    link.SendUnmanage();
    link.RemoveSearchedAps();
    link.PurgeStore();
    link.SendDiscover();
}

} // namespace cpe
