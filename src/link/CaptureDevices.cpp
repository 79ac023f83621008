/*
 * Keeps the list of capture interfaces that pcap reports and sends a raw discovery frame out of
 * one of them. Refresh replaces the whole list under the mutex, Names returns a copy, and Send
 * resolves an adapter name against that list, so Refresh must have run before any send can find a
 * device. A send refused for lack of privilege is handed to an external helper program.
 */
#include "link/CaptureDevices.h"

#include "core/paths.h"
#include "link/log.h"
#include "link/raw_frame_send.h"

#include <pcap/pcap.h>

namespace cpe {

// Devices are enumerated before the lock is taken. When enumeration fails, the empty vector still
// replaces the list, so a failed Refresh leaves no devices.
void CaptureDevices::Refresh() {
    std::vector<std::string> names;
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* all = nullptr;
    if (pcap_findalldevs(&all, error) != 0) {
        LOG_ERROR("pcap_findalldevs fail: %s", error);
    } else {
        for (pcap_if_t* d = all; d; d = d->next) {
            names.emplace_back(d->name);
        }
        pcap_freealldevs(all);
    }
    std::lock_guard lock(mutex_);
    names_ = std::move(names);
}

std::vector<std::string> CaptureDevices::Names() const {
    std::lock_guard lock(mutex_);
    return names_;
}

bool CaptureDevices::Send(const std::string& adapterName, const RawDiscoverFrame& frame) const {
    std::string device;
    {
        std::lock_guard lock(mutex_);
        for (const auto& n : names_) {
            if (n == adapterName) {
                device = n;
                break;
            }
        }
        // Interface names can be prefixes of each other (veth1, veth10): exact first.
        for (std::size_t i = 0; device.empty() && i < names_.size(); ++i) {
            // This is a substring test, and the loop condition stops it at the first hit. An empty
            // name never matches here.
            if (!adapterName.empty() && names_[i].find(adapterName) != std::string::npos) {
                device = names_[i];
            }
        }
    }
    // The name is resolved under the lock, but the send itself runs on a copy, outside it.
    if (device.empty()) {
        return false;
    }
    std::string error;
    bool denied = false;
    if (SendRawFrame(device, frame, &error, &denied)) {
        return true;
    }
    if (!denied) {
        LOG_ERROR("raw frame on %s fail: %s", device.c_str(), error.c_str());
        return false;
    }
    // The console holds no privilege of its own: the helper that holds CAP_NET_RAW sends it.
    const std::filesystem::path helper = FindHelperProgram(PathEnvironment::Current(), kRawFrameHelperName);
    if (helper.empty()) {
        LOG_ERROR("raw frame on %s: %s, and the helper %s is not installed", device.c_str(), error.c_str(),
                  kRawFrameHelperName);
        return false;
    }
    if (!RunRawFrameHelper(helper, device, frame, &error)) {
        LOG_ERROR("raw frame on %s: %s", device.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace cpe
