/*
 * Wraps the pages' link so that each multicast request is logged with its time, while every
 * command is passed to the wrapped link only when forwarding is on. The searched-list read is
 * passed on in both modes, so a dry run still sees the devices discovery found. Sent hands out a
 * copy of the log under the same mutex that guards appending.
 */
#include "forms/common/RecordingLink.h"

namespace cpe {

void RecordingLink::SendUnmanage() {
    if (forward_) {
        link_.SendUnmanage();
    }
}
void RecordingLink::SendDiscover() {
    if (forward_) {
        link_.SendDiscover();
    }
}
void RecordingLink::RefreshCaptureDevices() {
    if (forward_) {
        link_.RefreshCaptureDevices();
    }
}
void RecordingLink::RemoveSearchedAps() {
    if (forward_) {
        link_.RemoveSearchedAps();
    }
}
void RecordingLink::PurgeStore() {
    if (forward_) {
        link_.PurgeStore();
    }
}
void RecordingLink::SetFilter(bool on, const MacBytes& mac) {
    if (forward_) {
        link_.SetFilter(on, mac);
    }
}
// This is not gated by forward_, so the read reaches the real link in a dry run too.
std::vector<ap_info_stu> RecordingLink::GetSearchedApList(int limit, const std::string& search) {
    return link_.GetSearchedApList(limit, search);
}

bool RecordingLink::SendPacketMutilcast(const std::string& ip, int msgType,
                                        std::span<const std::uint8_t> payload, const std::string& mac,
                                        bool retransmit) {
    {
        // The request is logged before it is forwarded, so it is recorded even when the real send
        // fails. The lock is released before sending, so Sent() does not wait on the network.
        std::lock_guard guard(mutex_);
        sent_.push_back(
            {ip, msgType, {payload.begin(), payload.end()}, mac, std::chrono::steady_clock::now()});
    }
    // In a dry run this reports success, so the calling form carries on as if the device had been
    // sent to.
    return forward_ ? link_.SendPacketMutilcast(ip, msgType, payload, mac, retransmit) : true;
}

void RecordingLink::UpdateManageApIp(const std::string& mac, const std::string& ip,
                                     const std::string& newIp) {
    if (forward_) {
        link_.UpdateManageApIp(mac, ip, newIp);
    }
}

// A copy is returned so the caller can read it while other threads keep appending.
std::vector<SentRequest> RecordingLink::Sent() const {
    std::lock_guard guard(mutex_);
    return sent_;
}

} // namespace cpe
