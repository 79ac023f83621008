/*
 * Reads the stored device list and picks the devices for the next upgrade run after one has ended.
 * StoredDevices reads every stored device in pages ordered by address, keeping MAC, IP, type and
 * the first line of the version. NextDevicesAfterRun gathers the MACs the run tried and the
 * versions its upgraded devices now report. It then passes StoredDevices' list through
 * NextDevicesToUpgrade, which keeps devices of the run's model that were neither tried nor already
 * at one of those versions.
 */
#include "forms/fleet/next_devices.h"

#include "forms/common/device_list_columns.h"
#include "store/device_text.h"

#include <algorithm>

namespace cpe {
namespace {

// The store's largest page; a fleet is read in as few queries as that allows.
constexpr int kReadPageSize = 100;
// A bound on the pages read, so a store that keeps saying "more" cannot hold the window.
constexpr int kMaxPages = 10000;

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

std::vector<FoundDevice> StoredDevices(IDeviceListStore& store) {
    std::vector<FoundDevice> found;
    // Starts at one page. Each query overwrites pages with the store's page count, so reading
    // continues while the store reports more.
    int pages = 1;
    for (int page = 1; page <= pages && page <= kMaxPages; ++page) {
        std::vector<ap_info_stu> rows;
        int online = 0;
        // A failed query ends the read with the devices gathered so far.
        if (!store.GetApInfoList(kByIp, "", kReadPageSize, page, true, rows, pages, online)) {
            break;
        }
        for (const ap_info_stu& r : rows) {
            const std::string version = DeviceText(r, DeviceField::Version);
            found.push_back({r.mac(), r.ip(), r.ap_type(), version.substr(0, version.find('\n'))});
        }
    }
    return found;
}

std::vector<SelectionRecord> NextDevicesToUpgrade(const std::vector<FoundDevice>& found, int model,
                                                  const std::vector<std::string>& newVersions,
                                                  const std::vector<std::string>& tried, std::size_t limit) {
    std::vector<SelectionRecord> next;
    for (const FoundDevice& f : found) {
        // A limit of 0 gives an empty list.
        if (next.size() >= limit) {
            break;
        }
        if (f.type == model && !Contains(newVersions, f.version) && !Contains(tried, f.mac)) {
            next.push_back({f.ip, f.mac, f.type});
        }
    }
    return next;
}

std::vector<SelectionRecord> NextDevicesAfterRun(IDeviceListStore& store, const CUpgradeConfigForm& run) {
    std::vector<std::string> versions, tried;
    for (const CUpgradeConfigForm::DeviceState& device : run.devices()) {
        tried.push_back(device.entry.mac);
        ap_info_stu record;
        // A version is taken only from devices whose furthest status was success and whose stored
        // record has the same MAC.
        if (device.furthest == kApUpgradeSuccess && store.GetApInfo(device.entry.mac, record) &&
            record.mac() == device.entry.mac) {
            const std::string version = DeviceText(record, DeviceField::Version);
            versions.push_back(version.substr(0, version.find('\n')));
        }
    }
    // Without an upgraded device there is no new version to skip, so nothing is offered.
    if (versions.empty()) {
        return {};
    }
    return NextDevicesToUpgrade(StoredDevices(store), run.chosenModel(), versions, tried, kNextRunSize);
}

} // namespace cpe
