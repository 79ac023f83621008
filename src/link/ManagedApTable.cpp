/*
 * Holds the devices found by discovery and moves each from searched to reported, indexed both by
 * position in a vector and by a map from the MAC's numeric key to that position. Discovery answers
 * add entries, reports promote them, heartbeats restore their lives and periodic checks remove
 * those that ran out. Any removal that shifts positions must be followed by Reindex. An address
 * change takes two calls: AnnounceIp records the coming address and ConfirmIp applies it.
 */
#include "link/ManagedApTable.h"

#include "link/log.h"
#include "link/report_records.h"

#include <algorithm>

namespace cpe {
namespace {

// Reads a fixed-size text field whose count byte sits right after it, and passes that count to
// CountedText.
std::string VersionAt(const std::uint8_t* p) {
    return CountedText(p, kTextFieldSize, p[kTextFieldSize]);
}

} // namespace

std::uint64_t ManagedApTable::Key(const std::string& macText) {
    return MacKey(MacArg::Text(macText).bytes.data());
}

// Takes no lock itself; its callers already hold it.
ManagedAp* ManagedApTable::Find(const std::string& mac) {
    auto it = byMac_.find(Key(mac));
    // A text that is no MAC parses as zeros: only the entry's own text is a match.
    return it == byMac_.end() || entries_[it->second].mac != mac ? nullptr : &entries_[it->second];
}

// Rebuilds the map from positions. When two entries share a key, emplace keeps the first index.
void ManagedApTable::Reindex() {
    byMac_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        byMac_.emplace(Key(entries_[i].mac), i);
    }
}

// The text forms are made before locking. A new entry starts in state 1 with full lives and all
// fields from the discovery summary. An existing entry gets only its type, lives and version
// refreshed; its address and state are left to the report.
bool ManagedApTable::Add(const ap_packet_info& packet) {
    std::string ip = packet.sender_ip();
    std::string mac = packet.mac_text();
    std::lock_guard lock(mutex_);
    ManagedAp* entry = Find(mac);
    if (!entry) {
        ManagedAp e;
        e.ip = ip;
        e.mac = mac;
        e.ap_type = packet.ap_type();
        DiscoverySummary s = DecodeDiscoverySummary(packet);
        e.version = s.version;
        e.work_mode = s.work_mode;
        e.mode_btn_status = s.mode_btn_status;
        e.up_time = s.up_time;
        e.ap_name = s.ap_name;
        e.ssid = s.ssid;
        e.channel = s.channel;
        e.bridge_transparent = s.bridge_transparent;
        e.tdmaEn = s.tdmaEn;
        byMac_.emplace(Key(mac), entries_.size());
        entries_.push_back(std::move(e));
        return true;
    }
    entry->ap_type = packet.ap_type();
    entry->lives = kApFullLives;
    entry->version = VersionAt(packet.payload());
    // Example: a reported entry answering from its stored address returns false, while the same
    // entry answering from another address, or any entry still in state 1, returns true.
    return !(entry->ip == ip && entry->state == kApStateReported);
}

// Decoding happens before the lock, so the lock covers only the lookup and the update.
bool ManagedApTable::Heartbeat(const ap_packet_info& packet, std::uint32_t& upTime, std::uint8_t* state) {
    DiscoverySummary s = DecodeHeartbeat(packet);
    std::lock_guard lock(mutex_);
    // Keyed by the header's bytes: no MAC text is made for a heartbeat.
    auto it = byMac_.find(MacKey(packet.packet.data() + header_offset::kMac));
    if (it == byMac_.end()) {
        return false;
    }
    ManagedAp* entry = &entries_[it->second];
    entry->lives = kApFullLives;
    entry->up_time = s.up_time;
    entry->version = s.version;
    entry->ip = packet.sender_ip();
    upTime = s.up_time;
    if (state) {
        *state = entry->state;
    }
    return true;
}

bool ManagedApTable::AcceptReport(const ap_packet_info& packet) {
    std::string ip = packet.sender_ip();
    std::string mac = packet.mac_text();
    std::lock_guard lock(mutex_);
    int ipHolder = -1;
    int macHolder = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].ip == ip && entries_[i].state == kApStateReported) {
            ipHolder = static_cast<int>(i);
        }
        if (entries_[i].mac == mac) {
            macHolder = static_cast<int>(i);
        }
    }
    LOG_INFO("ip:%s--ip_onlien:%d--index:%d, mac:%s--index:%d", ip.c_str(), ipHolder >= 0 ? 1 : 0, ipHolder,
             mac.c_str(), macHolder);
    // ipHolder is the last reported entry at this address and macHolder the last entry with this
    // MAC. The report is rejected when the MAC is unknown or a different reported entry already
    // uses the address; the same entry reporting again is accepted.
    if (macHolder < 0 || (ipHolder >= 0 && ipHolder != macHolder)) {
        return false;
    }
    ManagedAp& e = entries_[static_cast<std::size_t>(macHolder)];
    const std::uint8_t* p = packet.payload();
    e.ap_type = packet.ap_type();
    e.state = kApStateReported;
    e.up_time = GetU32(p + report_offset::up_time);
    e.ip = ip;
    e.version = VersionAt(p + report_offset::version);
    e.bridge_transparent = p[report_offset::bridge_transparent];
    e.tdmaEn = p[report_offset::tdmaEn];
    return true;
}

// Only a reported entry still at the old address takes the announcement. Announcing its own
// address clears any pending one.
void ManagedApTable::AnnounceIp(const std::string& mac, const std::string& ip, const std::string& newIp) {
    std::lock_guard lock(mutex_);
    LOG_INFO("UpdateManageApIp(ip:%s, mac:%s, ipUpdate:%s)", ip.c_str(), mac.c_str(), newIp.c_str());
    for (auto& e : entries_) {
        if (e.mac == mac && e.state == kApStateReported && e.ip == ip) {
            e.pending_ip = newIp != ip ? newIp : std::string();
            return;
        }
    }
}

// The pending address is applied only to the entry still at `ip`, and only when one is pending and
// differs; otherwise nothing changes.
void ManagedApTable::ConfirmIp(const std::string& mac, const std::string& ip) {
    std::lock_guard lock(mutex_);
    LOG_INFO("Start UpdateManageApIp(mac:%s, ip:%s)", mac.c_str(), ip.c_str());
    for (auto& e : entries_) {
        if (e.mac == mac && e.ip == ip) {
            if (!e.pending_ip.empty() && e.pending_ip != e.ip) {
                e.ip = e.pending_ip;
                e.pending_ip.clear();
            }
            return;
        }
    }
}

// Searched entries never lose lives. Example: a reported entry at 3 lives with no heartbeat reads
// 2, 1 and 0 after three checks and is removed on the fourth; a heartbeat in between resets it to
// 3.
std::vector<ManagedAp> ManagedApTable::CheckHeartbeat() {
    std::vector<ManagedAp> removed;
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < entries_.size();) {
        ManagedAp& e = entries_[i];
        if (e.lives > 0) {
            if (e.state != kApStateSearched) {
                --e.lives;
            }
            ++i;
            continue;
        }
        LOG_INFO("manage ap heartbeat and delete ap info");
        removed.push_back(std::move(e));
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!removed.empty()) {
        // Erasing shifted the later positions, so the map must be rebuilt.
        Reindex();
    }
    return removed;
}

// fn runs under the table lock, so it must not call back into this table.
void ManagedApTable::ForEach(bool everyEntry, const std::function<void(const ManagedAp&)>& fn) const {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
        if (everyEntry || e.state == kApStateSearched) {
            fn(e);
        }
    }
}

void ManagedApTable::RemoveSearched(bool everyEntry) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const ManagedAp& e) { return everyEntry || e.state == kApStateSearched; });
    Reindex();
}

// Matches the same way as Find, by key and then by exact text.
std::vector<std::string> ManagedApTable::Unmanaged(const std::vector<std::string>& macs) const {
    std::vector<std::string> out;
    std::lock_guard lock(mutex_);
    for (const auto& mac : macs) {
        auto it = byMac_.find(Key(mac));
        if (it == byMac_.end() || entries_[it->second].mac != mac) {
            out.push_back(mac);
        }
    }
    return out;
}

ap_info_stu SearchedRecord(const ManagedAp& e) {
    ap_info_stu r;
    r.set_mac(e.mac);
    r.set_ap_type(e.ap_type);
    r.set_ap_status(kApSearched);
    r.set_work_mode(e.work_mode);
    r.set_mode_btn_status(e.mode_btn_status);
    r.set_up_time(e.up_time);
    r.set_ip(e.ip);
    // The version is cut at its first newline; a version without one is kept whole.
    r.set_version(e.version.substr(0, e.version.find('\n')));
    r.set_ap_name(e.ap_name);
    r.set_ssid(e.ssid);
    r.set_channel(e.channel);
    r.set_bridge_transparent(e.bridge_transparent);
    r.set_tdmaEn(e.tdmaEn);
    return r;
}

std::vector<ap_info_stu> ManagedApTable::SearchedList(int limit, const std::string* search) const {
    std::vector<ap_info_stu> out;
    std::lock_guard lock(mutex_);
    int considered = 0;
    for (const auto& e : entries_) {
        if (e.state != kApStateSearched) {
            continue;
        }
        // The limit counts state-1 entries before the search filter. With a limit of 2, if the
        // first of three searched entries fails the search, at most one record is returned.
        if (considered++ >= limit) {
            break;
        }
        if (search && !search->empty() && e.ip.find(*search) == std::string::npos &&
            e.mac.find(*search) == std::string::npos && e.version.find(*search) == std::string::npos) {
            continue;
        }
        out.push_back(SearchedRecord(e));
    }
    return out;
}

std::vector<ManagedAp> ManagedApTable::Snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t ManagedApTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace cpe
