// The managed-device side of AcTransmitManage: handlers of the three queues, requests to one
// device, heartbeat supervision, retransmission and the operations around a search.
#include "link/AcTransmitManage.h"
#include "link/datagram_batch.h"
#include "link/link_socket.h"
#include "link/log.h"
#include "link/report_records.h"
#include "link/text_rules.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace cpe {
namespace {

// Tests the six header bytes at header_offset::kMac. A zero MAC is refused by AddManageAp and
// stops ManageDiscoverPacket from answering.
bool MacIsZero(const ap_packet_info& packet) {
    const std::uint8_t* mac = packet.packet.data() + header_offset::kMac;
    return std::all_of(mac, mac + 6, [](std::uint8_t b) { return b == 0; });
}

// Survey answer: count, index, entries, then 44-byte entries whose SSIDs are converted in place.
// Only entries the datagram carries count: a device that announces more than it sends would
// otherwise add access points with zero MACs from the padding.
std::array<std::uint8_t, kSurveyPayloadMax> SurveyAnswer(const ap_packet_info& packet) {
    // kHead bytes come before the entries, with the entry count at index kCount = 2. Example: a
    // payload of 3 + 2 × 44 = 91 bytes gives present = 2, so an answer that announces 5 keeps only
    // 2.
    constexpr std::size_t kHead = 3, kCount = 2;
    std::array<std::uint8_t, kSurveyPayloadMax> answer{};
    std::memcpy(answer.data(), packet.payload(), answer.size());
    // The smaller of the declared payload length and the buffer size.
    const std::size_t carried = std::min<std::size_t>(packet.data_len(), answer.size());
    const std::size_t present = carried < kHead ? 0 : (carried - kHead) / kSurveyEntrySize;
    const std::size_t announced = answer[kCount];
    if (announced > present) {
        LOG_ERROR("survey answer announces %zu entries but carries %zu", announced, present);
    }
    // Capped three ways: by what the answer announces, by what it carries, and by
    // kSurveyMaxEntries.
    answer[kCount] = static_cast<std::uint8_t>(std::min({announced, present, kSurveyMaxEntries}));
    constexpr std::size_t kSsid = 9, kSsidLength = 41, kSsidWidth = 32;
    for (std::size_t i = 0; i < answer[kCount]; ++i) {
        std::uint8_t* entry = answer.data() + kHead + i * kSurveyEntrySize;
        // The SSID is read as counted text (32 bytes wide, length byte at offset 41) and converted
        // by ReceivedText, which may change its length. It is cut to 32 bytes and written back
        // zero-padded, with the new length stored, so readers of the store see the converted text.
        std::string text = ReceivedText(CountedText(entry + kSsid, kSsidWidth, entry[kSsidLength]));
        text.resize(std::min(text.size(), kSsidWidth));
        std::fill_n(entry + kSsid, kSsidWidth, 0);
        std::memcpy(entry + kSsid, text.data(), text.size());
        entry[kSsidLength] = static_cast<std::uint8_t>(text.size());
    }
    return answer;
}

// The upgrade report's result byte: 0 the device waits for the file, 1 it failed, anything else
// it succeeded.
int UpgradeResultStatus(int result) {
    constexpr int kUpgradeWaiting = 0, kUpgradeFailed = 1;
    if (result == kUpgradeWaiting) {
        return kApUpgradeWait;
    }
    return result == kUpgradeFailed ? kApUpgradeFail : kApUpgradeSuccess;
}

// Where acknowledgements leave from: the adapter addresses as numbers, parsed once per batch.
struct AckRoute {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    in_addr source{};
    unsigned ifindex = 0;
};

// An entry whose address or mask does not parse as IPv4 is left out. source keeps the address in
// network order for sending; address and mask stay in host order for InSubnet.
std::vector<AckRoute> AckRoutes(const std::vector<AdapterAddressEntry>& entries) {
    std::vector<AckRoute> routes;
    for (const auto& e : entries) {
        auto address = ParseIpv4(e.address);
        auto mask = ParseIpv4(e.mask);
        if (address && mask) {
            routes.push_back({*address, *mask, in_addr{htonl(*address)}, e.ifindex});
        }
    }
    return routes;
}

} // namespace

bool AcTransmitManage::SendPacketMutilcast(const std::string& ip, int msgType, const std::uint8_t* payload,
                                           int dataLen, const MacArg& mac, bool retransmit) {
    // Checked before any lookup, so a negative or oversized length neither sends nor queues
    // anything.
    if (dataLen < 0 || static_cast<std::size_t>(dataLen) > kMaxPayload) {
        LOG_ERROR("payload of %d bytes does not fit a datagram (msg_type %d)", dataLen, msgType);
        return false;
    }
    // When Reaching returns no adapter entry for ip, nothing is sent or queued and the call
    // returns false.
    std::vector<AdapterAddressEntry> reaching = addresses_.Reaching(ip);
    if (reaching.empty()) {
        return false;
    }
    // Queued before the first send: on a fast link the answer can be handled before a later
    // append would happen, and would then find nothing to remove.
    std::uint64_t entryId = 0;
    if (retransmit && IsRetransmittedType(msgType)) {
        RetransmissionEntry entry;
        // The entry starts with the retransmission count set by Init.
        entry.remaining = retransmissionCount_;
        entry.ip = ip;
        entry.msg_type = msgType;
        if (payload && dataLen > 0) {
            entry.payload.assign(payload, payload + dataLen);
        }
        entry.mac = mac;
        entryId = retransmission_.Add(std::move(entry));
    }
    bool result = false;
    int fd = receivers_[kHeartbeat]->fd.load();
    // Sent once per reaching adapter, to the request group on the heartbeat port, from the
    // heartbeat socket. result keeps only the outcome of the last send.
    for (const auto& via : reaching) {
        // A new survey request clears the completion flag before it is sent, so an earlier
        // finished survey is not taken for this one.
        if (msgType == KORVA_APSearchApRequest) {
            surveyComplete_ = false;
        }
        result =
            SendPacketVia(fd, {via.address, via.ifindex}, payload, mac, kRequestGroup, kPortHeartbeat,
                          static_cast<std::uint16_t>(msgType), static_cast<std::uint16_t>(dataLen), true);
    }
    // When the last send fails, the queued entry is withdrawn, so RetransmissionPass will not send
    // it again.
    if (!result && entryId != 0) {
        retransmission_.Withdraw(entryId);
    }
    return result;
}

void AcTransmitManage::UpdateManageApIp(const std::string& mac, const std::string& ip,
                                        const std::string& newIp) {
    table_.AnnounceIp(mac, ip, newIp);
}

void AcTransmitManage::UpdateManageApIp(const std::string& mac, const std::string& ip) {
    table_.ConfirmIp(mac, ip);
}

bool AcTransmitManage::AddManageAp(const ap_packet_info& packet) {
    if (MacIsZero(packet)) {
        LOG_ERROR("pack mac is 0");
        return false;
    }
    return table_.Add(packet);
}

bool AcTransmitManage::ModifyManageApConfig(const ap_packet_info& packet) {
    return table_.AcceptReport(packet);
}

void AcTransmitManage::ManageDiscoverPacket(const ap_packet_info& packet) {
    std::string ip = packet.sender_ip();
    MacArg mac = MacArg::Text(packet.mac_text());
    // Runs even for a zero MAC, which AddManageAp refuses with a log line. When the table's Add
    // returns true, a configuration request that may be retransmitted follows the discovery
    // answer.
    bool ask = AddManageAp(packet);
    if (MacIsZero(packet)) {
        return; // nothing to address: a request with a zero MAC would reach no device
    }
    SendPacketMutilcast(ip, KORVA_APDiscoverRequest, nullptr, 0, mac, false);
    if (ask) {
        SendPacketMutilcast(ip, KORVA_APConfigGetRequest, nullptr, 0, mac, true);
    }
}

void AcTransmitManage::ManageHeartbeatPacket(const ap_packet_info& packet) {
    ManageHeartbeatPackets(std::span<const ap_packet_info>(&packet, 1));
}

void AcTransmitManage::ManageHeartbeatPackets(std::span<const ap_packet_info> packets) {
    // As SendPacketMutilcast does, through every adapter whose subnet holds the device; the
    // adapter table is read once for the batch, which spans a few milliseconds.
    const std::vector<AckRoute> routes = AckRoutes(addresses_.Entries());
    // The group address is parsed once for the whole batch.
    in_addr group{};
    inet_pton(AF_INET, kRequestGroup, &group);
    SendBatch acks;
    // Room for one acknowledgement per route per heartbeat; with no routes, still room for one per
    // heartbeat.
    acks.Reserve(packets.size() * std::max<std::size_t>(routes.size(), 1));
    std::vector<std::size_t> lastAckOf; // per acknowledged heartbeat: its last request in `acks`
    std::vector<UpTimeWriter::Update> upTimes;
    upTimes.reserve(packets.size());
    for (const auto& packet : packets) {
        std::uint32_t upTime = 0;
        std::uint8_t state = 0;
        // Returns whether the sender is managed and fills in its up-time and state. Unmanaged
        // senders are only counted.
        const bool managed = table_.Heartbeat(packet, upTime, &state);
        CountHeartbeat(managed, state);
        if (!managed) {
            continue;
        }
        std::string ip = packet.sender_ip();
        std::string mac = packet.mac_text();
        if (options_.logHeartbeats) {
            LOG_INFO("SendPacketMutilcast KORVA_APHeartbeatAck ip:%s, mac:%s", ip.c_str(), mac.c_str());
        }
        const std::uint32_t device = ntohl(packet.sender_addr().s_addr);
        const MacArg macArg = MacArg::Raw(packet.packet.data() + header_offset::kMac);
        // One acknowledgement per adapter whose subnet holds the device. A device on no adapter's
        // subnet gets none, but its up-time is still posted.
        for (const AckRoute& route : routes) {
            if (InSubnet(route.address, route.mask, device)) {
                acks.Add(route.source, route.ifindex, nullptr, macArg, group, kPortHeartbeat,
                         KORVA_APHeartbeatAck, 0, true);
            }
        }
        // Records the index of this heartbeat's last acknowledgement, only when it added one.
        // Example: two routes match heartbeat A (indices 0 and 1) and none match B, so lastAckOf
        // is {1} and B is not counted.
        if (acks.size() > 0 && (lastAckOf.empty() || lastAckOf.back() != acks.size() - 1)) {
            lastAckOf.push_back(acks.size() - 1);
        }
        upTimes.push_back({std::move(mac), std::move(ip), upTime});
    }
    acks.Send(receivers_[kHeartbeat]->fd.load());
    std::uint64_t sent = 0;
    // A heartbeat counts as acknowledged when its last acknowledgement was sent; its earlier ones
    // on other routes are not checked.
    for (std::size_t last : lastAckOf) {
        sent += acks.sent(last) ? 1 : 0;
    }
    acknowledged_ += sent;
    // The up-times are handed over only after the acknowledgements have left.
    upTimes_.PostAll(upTimes);
    if (!options_.logHeartbeats) {
        // Failures are heartbeats whose last acknowledgement was not sent. Managed heartbeats with
        // no route count in neither number.
        heartbeatSummary_.CountAcknowledgements(sent, lastAckOf.size() - sent);
        WriteHeartbeatSummary();
    }
}

void AcTransmitManage::CountHeartbeat(bool managed, std::uint8_t state) {
    if (options_.logHeartbeats) {
        return;
    }
    using Sender = HeartbeatSummary::Sender;
    // A managed device in the reported state counts as reported; any other managed device counts
    // as searched.
    const Sender sender = !managed                    ? Sender::kUnmanaged
                          : state == kApStateReported ? Sender::kReported
                                                      : Sender::kSearched;
    heartbeatSummary_.Count(sender, options_.clock ? options_.clock() : HeartbeatSummary::Clock::now());
}

void AcTransmitManage::WriteHeartbeatSummary(bool closing) {
    auto line =
        heartbeatSummary_.Take(options_.clock ? options_.clock() : HeartbeatSummary::Clock::now(), closing);
    if (line) {
        // A summary line that records failures is logged as an error, any other as information.
        CPE_LOG(line->failures ? kLogError : kLogInfo, "%s", line->text.c_str());
    }
}

void AcTransmitManage::ManageConfigPacket(const ap_packet_info& packet) {
    if (options_.answerObserver) {
        options_.answerObserver(packet);
    }
    std::string mac = packet.mac_text();
    std::string ip = packet.sender_ip();
    int type = packet.msg_type();
    // The first payload byte is read for every type. It serves as the result code in the bridge,
    // reboot, VLAN, restore and upgrade-result cases.
    const std::uint8_t result = packet.payload()[0];
    // Survey and unmanage answers leave the retransmission list alone. Every other answer removes
    // the first entry that matches its ip, type and MAC, which stops that request from being
    // re-sent.
    if (type != KORVA_APSearchApRequest && type != KORVA_APUnmanageRequest) {
        LOG_INFO("DeleteManageApRetransmission ip:%s, msg_type:%d, mac:%s", ip.c_str(), type, mac.c_str());
        retransmission_.RemoveFirstMatch(ip, type, mac);
    }
    switch (type) {
    case KORVA_APConfigGetRequest:
        // Saved to the store only when the table accepted the report.
        if (ModifyManageApConfig(packet)) {
            LOG_INFO("msg_type%d--configuration exists", type);
            store_.SaveApInfo(BuildApInfoFromReport(packet));
        }
        break;
    case KORVA_APIpSetRequest:
        UpdateManageApIp(mac, ip);
        LOG_INFO("msg_type:%d, ip:%s, mac:%s--update manage ap", type, ip.c_str(), mac.c_str());
        break;
    case KORVA_APSearchApRequest: {
        auto answer = SurveyAnswer(packet);
        store_.SaveOtherApInfo(answer);
        // Set after the write, so the survey page finds every entry once it sees the flag.
        if (answer[0] > 0 && answer[1] == answer[0] - 1) {
            surveyComplete_ = true;
        }
        break;
    }
    case KORVA_APBridgeSetRequest: {
        // Result 0 is success; any other value marks the bridge as failed.
        const int status = result == 0 ? kApBridgeSuccess : kApBridgeFail;
        store_.SetApStatus(mac, status);
        LOG_INFO("msg_type:%d, mac:%s, result:%d--bridge configuration", type, mac.c_str(), status);
        break;
    }
    case KORVA_APRebootRequest:
    case KORVA_APVlanSetRequest:
        // Only a zero result changes the status; any other result leaves it as it was.
        if (result == 0) {
            store_.SetApStatus(mac, kApRestarting);
        }
        break;
    case KORVA_APRestoreRequest:
        if (result == 0) {
            store_.SetApStatus(mac, kApReseting);
        }
        break;
    case KORVA_APUpgradeResult:
        store_.SetApStatus(mac, UpgradeResultStatus(result));
        break;
    case KORVA_APUpgradeStateRequest:
        store_.MarkApUpgrading(mac);
        break;
    default:
        break;
    }
}

void AcTransmitManage::CheckManageApHeartbeat() {
    // Each entry that CheckHeartbeat returns is deleted from the store.
    for (const auto& gone : table_.CheckHeartbeat()) {
        store_.DeleteApInfo(gone.mac);
    }
    // A minute's last heartbeats are told even when no further heartbeat comes.
    WriteHeartbeatSummary();
}

void AcTransmitManage::CheckManageApRetransmission() {
    if (TimerSleep(retransmissionInterval_)) {
        RetransmissionPass();
    }
}

void AcTransmitManage::RetransmissionPass() {
    // Pass calls the lambda for the entries it resends. The resend passes false, so no new entry
    // is queued for it.
    retransmission_.Pass([this](const RetransmissionEntry& e) {
        SendPacketMutilcast(e.ip, e.msg_type, e.payload.empty() ? nullptr : e.payload.data(),
                            static_cast<int>(e.payload.size()), e.mac, false);
    });
}

void AcTransmitManage::SendUnmanageLocked(const ManagedAp& entry) {
    SendPacketMutilcast(entry.ip, KORVA_APUnmanageRequest, nullptr, 0, MacArg::Text(entry.mac), false);
}

void AcTransmitManage::SendUnmanage() {
    // Uses the current filter flag, whereas Shutdown passes true.
    table_.ForEach(filter_, [this](const ManagedAp& e) { SendUnmanageLocked(e); });
}

void AcTransmitManage::RemoveSearchedAps() {
    table_.RemoveSearched(filter_);
}

void AcTransmitManage::PurgeStore() {
    std::vector<std::string> macs;
    store_.GetAllApMac(macs);
    // Deletes the store records whose MACs Unmanaged returns from the store's full list.
    for (const auto& mac : table_.Unmanaged(macs)) {
        store_.DeleteApInfo(mac);
    }
}

void AcTransmitManage::GetSearchedApList(std::vector<ap_info_stu>& list, int limit,
                                         const std::string* search) {
    list = table_.SearchedList(limit, search);
}

} // namespace cpe
