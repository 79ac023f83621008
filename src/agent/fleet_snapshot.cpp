/*
 * Builds a FleetSnapshot from the link's managed-device table and the store. It lists every stored
 * device in address order, each marked up from its managed entry, then the discovered devices the
 * store lacks, and adds the link's counters and tallies and the store's write-failure count.
 */
#include "agent/fleet_snapshot.h"

#include <unordered_map>
#include <unordered_set>

namespace cpe::agent {
namespace {

constexpr int kSortByAddress = 1;
constexpr int kPageSize = 500; // rows per store read: the store's lock is let go in between

} // namespace

bool IsUp(const ManagedAp& entry) {
    // Up means reported, with lives at kApFullLives or one below.
    return entry.state == kApStateReported && entry.lives + 1 >= kApFullLives;
}

std::vector<FleetDevice> CollectFleetDevices(CSqlManagement& store, AcTransmitManage& link) {
    std::unordered_map<std::string, ManagedAp> managed;
    std::vector<ManagedAp> searched;
    for (ManagedAp& entry : link.managed().Snapshot()) {
        if (entry.state == kApStateSearched) {
            searched.push_back(entry);
        }
        // The key is copied before entry is moved into the map; if a mac repeats, emplace keeps
        // the first entry.
        std::string mac = entry.mac;
        managed.emplace(std::move(mac), std::move(entry));
    }
    std::vector<FleetDevice> devices;
    std::unordered_set<std::string> stored;
    for (int page = 1;; ++page) {
        std::vector<ap_info_stu> rows;
        int pages = 0;
        int online = 0;
        // Rows come in pages of 500. The loop ends on a failed read, on the last page or on an
        // empty page, so a failed first read leaves only the searched devices.
        if (!store.GetApInfoList(kSortByAddress, "", kPageSize, page, true, rows, pages, online)) {
            break;
        }
        for (ap_info_stu& r : rows) {
            const auto entry = managed.find(r.mac());
            // A stored device missing from the link's table is listed as reported but not up.
            const bool up = entry != managed.end() && IsUp(entry->second);
            stored.insert(r.mac());
            devices.push_back({std::move(r), true, up});
        }
        if (page >= pages || rows.empty()) {
            break;
        }
    }
    for (const ManagedAp& entry : searched) {
        // Searched devices already stored are not listed twice.
        if (!stored.contains(entry.mac)) {
            devices.push_back({SearchedRecord(entry), false, false});
        }
    }
    return devices;
}

FleetSnapshot TakeFleetSnapshot(CSqlManagement& store, AcTransmitManage& link) {
    FleetSnapshot snapshot;
    snapshot.devices = CollectFleetDevices(store, link);
    snapshot.link = link.counters();
    snapshot.requests = link.request_tallies();
    snapshot.storeWriteFailures = store.writeFailures();
    return snapshot;
}

} // namespace cpe::agent
