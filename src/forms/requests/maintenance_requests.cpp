/*
 * Sends a payload-free maintenance request to each selected device in two rounds. Devices that the
 * status store reports as bridged go first, and the rest are held back and sent after a pause.
 */
#include "forms/requests/maintenance_requests.h"

#include "link/log.h"

#include <condition_variable>
#include <mutex>

namespace cpe {
namespace {

bool Send(IPageLink& link, const SelectionRecord& entry, int requestType) {
    const bool sent = link.SendPacketMutilcast(entry.ip, requestType, {}, entry.mac, true);
    // A failed send is only logged; the loop goes on, and the result does not reach the caller.
    if (!sent) {
        LOG_ERROR("request %d to %s (%s) not sent", requestType, entry.ip.c_str(), entry.mac.c_str());
    }
    return sent;
}

} // namespace

void SendMaintenanceRequests(IPageLink& link, IDeviceStatusStore& store, std::vector<SelectionRecord> entries,
                             int requestType, std::stop_token stop, std::chrono::milliseconds pause) {
    std::vector<SelectionRecord> others;
    for (const SelectionRecord& entry : entries) {
        if (stop.stop_requested()) {
            return;
        }
        if (store.IsApBridged(entry.mac)) {
            Send(link, entry, requestType);
        } else {
            others.push_back(entry);
        }
    }
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock guard(lock);
    // The predicate never holds, so this waits out the full pause unless a stop is requested. A
    // stop ends the wait early, and the check in the next loop then returns before anything more
    // is sent.
    wake.wait_for(guard, stop, pause, [] { return false; });
    for (const SelectionRecord& entry : others) {
        if (stop.stop_requested()) {
            return;
        }
        Send(link, entry, requestType);
    }
}

} // namespace cpe
