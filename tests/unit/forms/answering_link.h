/*
 * Provides a page link for form tests that answers each request itself, synchronously, inside
 * SendPacketMutilcast. Every send is first copied into `sent`, then looked up in `devices` by MAC.
 * A reply is built as a real packet whose sender is the device's address and recorded in the book
 * that answerBook() hands to the form. An accepted change is written back into the device map, so
 * a later report request returns the new values. One mutex covers the lookup, reply and update of
 * each send. The discovery, filter and store calls do nothing, and GetSearchedApList returns an
 * empty list.
 */
#pragma once

#include "forms/common/AnswerBook.h"
#include "forms/requests/rename_request.h"
#include "forms/requests/switch_request.h"
#include "link/message_types.h"
#include "status_fakes.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <set>

namespace cpe::test {

// A link whose devices answer as the simulator's would, straight into an answer book: a change
// is answered with 0 (or 1 for a refusing device) and applied to the device's record, a report
// request (type 2) at the device's address is answered with that record, which also goes to
// `store` as the link manager would store it. Silent devices answer nothing.
class AnsweringLink final : public IPageLink {
public:
    explicit AnsweringLink(FakeStore* store = nullptr) : store_(store) {}

    std::map<std::string, ap_info_stu> devices;         // by MAC
    std::set<std::string> refusing, silent, unchanging; // unchanging: answers 0, keeps its record
    FakeLink sent;                                      // every request, in order

    const AnswerBook* answerBook() const override { return &book_; }
    VerifyTiming verifyTiming() const override {
        using std::chrono::milliseconds;
        return {milliseconds(300), milliseconds(20), milliseconds(0)};
    }

    void RefreshCaptureDevices() override {}
    void SendUnmanage() override {}
    void RemoveSearchedAps() override {}
    void PurgeStore() override {}
    void SendDiscover() override {}
    void SetFilter(bool, const MacBytes&) override {}
    std::vector<ap_info_stu> GetSearchedApList(int, const std::string&) override { return {}; }
    void UpdateManageApIp(const std::string& mac, const std::string& ip, const std::string& newIp) override {
        sent.UpdateManageApIp(mac, ip, newIp);
    }

    // A request reaches a device only when its MAC is known, it is not silent, and the IP matches
    // the device's current address. Otherwise nothing is answered, yet true is still returned, so
    // the caller sees a successful send. After an address change has been applied, the device
    // answers only at its new address.
    bool SendPacketMutilcast(const std::string& ip, int type, std::span<const std::uint8_t> payload,
                             const std::string& mac, bool retransmit) override {
        sent.SendPacketMutilcast(ip, type, payload, mac, retransmit);
        std::lock_guard g(lock_);
        auto it = devices.find(mac);
        if (it == devices.end() || silent.count(mac) || it->second.ip() != ip) {
            return true;
        }
        ap_info_stu& device = it->second;
        // A report request is answered with the record's report. The record is then copied over
        // the store row with the same MAC, standing in for the link manager's storing.
        if (type == KORVA_APConfigGetRequest) {
            Reply(ip, type, mac, device.report());
            if (store_) {
                for (ap_info_stu& row : store_->rows) {
                    // Every row is reassigned: it takes the device's record when the MAC matches
                    // and keeps itself otherwise. Rows of other MACs are therefore left untouched.
                    row = row.mac() == mac ? device : row;
                }
            }
            return true;
        }
        // Any other type counts as a change and is answered with one result byte. The record
        // changes only when that byte is 0 and the MAC is not in `unchanging`.
        const std::uint8_t result = refusing.count(mac) ? 1 : 0;
        Reply(ip, type, mac, std::span<const std::uint8_t>(&result, 1));
        if (result == 0 && !unchanging.count(mac)) {
            Apply(device, type, payload);
        }
        return true;
    }

private:
    FakeStore* store_;
    AnswerBook book_;
    std::mutex lock_;

    // The sender field receives the raw bytes of a sockaddr_in that holds the given IP with port
    // zero. A form reading the answer book therefore sees the reply as coming from that address.
    void Reply(const std::string& ip, int type, const std::string& mac, std::span<const std::uint8_t> data) {
        ap_packet_info p;
        BuildPacket(p.packet, static_cast<std::uint16_t>(type), MacArg::Text(mac), data.data(), data.size(),
                    false);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, ip.c_str(), &from.sin_addr);
        std::memcpy(p.sender.data(), &from, sizeof from);
        book_.Record(p);
    }

    static void Apply(ap_info_stu& device, int type, std::span<const std::uint8_t> payload) {
        switch (type) {
        case KORVA_APIpSetRequest: { // the address at payload offset 1
            char text[16];
            std::snprintf(text, sizeof text, "%u.%u.%u.%u", payload[1], payload[2], payload[3], payload[4]);
            device.set_ip(text);
            break;
        }
        case KORVA_APNameSetRequest:
            device.set_ap_name(
                std::string(reinterpret_cast<const char*>(payload.data()) + rename_offset::kName,
                            payload[rename_offset::kLength]));
            break;
        case KORVA_APTransparentBridgeRequest:
            device.set_bridge_transparent(payload[switch_offset::kTransparentBridge]);
            break;
        case KORVA_APTdMaenRequest:
            device.set_tdmaEn(payload[switch_offset::kAirslot]);
            break;
        default:
            break;
        }
    }
};

} // namespace cpe::test
