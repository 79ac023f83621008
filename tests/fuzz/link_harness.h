// What the link fuzz targets share: one real store on a temporary folder for the whole run, and
// a link built afresh per input that never opens a socket (it is never started, so its sends
// fail on a closed descriptor), with one adapter given by hand so that the handlers' answers
// take their usual path.
#pragma once

#include "link/AcTransmitManage.h"
#include "store/CSqlManagement.h"
#include "unit/lang/temp_dir.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace cpe::fuzz {

class LinkHarness {
public:
    LinkHarness() : store_(folder_.path()), adapter_(store_) {
        if (!store_.IsOpen()) {
            std::abort();
        }
    }

    CSqlManagement& store() { return store_; }

    std::unique_ptr<AcTransmitManage> NewLink() {
        LinkOptions options;
        options.loopback = true;
        options.timerThreads = false;
        options.adapterSource = [] {
            LocalAdapter lo;
            lo.kind = kAdapterKindEthernet;
            lo.name = "lo";
            lo.description = "lo";
            lo.ifindex = 1;
            lo.addresses.push_back({"127.0.0.1", "255.0.0.0"});
            return std::vector<LocalAdapter>{lo};
        };
        auto link = std::make_unique<AcTransmitManage>(adapter_, options);
        link->GetLocalAdapters();
        return link;
    }

    // Empties the store after an input, so that every input starts from the same state.
    void Clear() {
        std::vector<std::string> macs;
        store_.GetAllApMac(macs);
        for (const auto& mac : macs) {
            store_.DeleteApInfo(mac);
        }
        store_.ClearOtherApInfo();
    }

private:
    test::TempDir folder_;
    CSqlManagement store_;
    DeviceStoreAdapter<CSqlManagement> adapter_;
};

inline LinkHarness& Harness() {
    static LinkHarness harness;
    return harness;
}

// A device's address on loopback: 127.0.0.(1 + index).
inline sockaddr_in DeviceAddress(unsigned index) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(kPortConfig);
    from.sin_addr.s_addr = htonl(0x7F000001u + (index & 0x3F));
    return from;
}

// Reads back what the pages read: every device list sort key and every surveyed list sort key.
inline void ReadBack(CSqlManagement& store) {
    constexpr int kDeviceSortKeys = 14, kOtherSortKeys = 5, kPageSize = 20;
    std::vector<ap_info_stu> devices;
    int pages = 0, online = 0;
    for (int key = 0; key < kDeviceSortKeys; ++key) {
        store.GetApInfoList(key, "", kPageSize, 1, key % 2 == 0, devices, pages, online);
    }
    std::vector<config_otherwl_basic> others;
    for (int key = 0; key < kOtherSortKeys; ++key) {
        store.GetOtherApList(key, others, key % 2 == 0);
    }
}

} // namespace cpe::fuzz
