/*
 * Simulates a fleet of devices on one event loop. Datagrams from the discovery and request sockets
 * are decoded and passed through the fault plan. A discovery goes to every online device, and a
 * request goes to the one device found by its MAC. Answers, heartbeats and reboot returns are loop
 * timers tagged with the device's epoch or heartbeat generation, so a reboot or a new chain turns
 * earlier timers into no-ops. Every datagram and state change goes to the event log, and Truth
 * reports per-device timing for a test to check.
 */
#include "SimFleet.h"

#include "device_layout.h"
#include "link/message_types.h"
#include "sim_log.h"

#include <algorithm>
#include <arpa/inet.h>

namespace cpe::sim {

namespace r = layout::rep;

SimFleet::SimFleet(std::vector<SimDevice> devices, FleetTiming timing, std::uint64_t seed, SimLoop& loop,
                   SimSockets& sockets, FaultPlan& faults, EventLog& events, AddressAdder addAddress)
    : devices_(std::move(devices)), timing_(timing), seed_(seed), loop_(loop), sockets_(sockets),
      faults_(faults), events_(events), addAddress_(std::move(addAddress)) {
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        // When two devices share a MAC the later index wins, so requests for that MAC reach only
        // the last one listed.
        byMac_[Key(devices_[i].mac)] = i;
    }
}

SimFleet::~SimFleet() {
    stopping_ = true;
    transfers_.clear(); // joins the transfer threads
}

std::uint64_t SimFleet::Key(const Mac& mac) const {
    // Packs the bytes first-highest, so distinct MACs give distinct keys as long as a Mac holds at
    // most eight bytes.
    std::uint64_t k = 0;
    for (std::uint8_t b : mac) {
        k = (k << 8) | b;
    }
    return k;
}

void SimFleet::Event(std::size_t i, const std::string& what, const nlohmann::json& detail) {
    events_.State(devices_[i].mac, what, detail);
}

nlohmann::json SimFleet::Stats() const {
    std::uint64_t acks = 0, heartbeats = 0, managed = 0;
    for (const SimDevice& d : devices_) {
        acks += d.acks;
        heartbeats += d.heartbeats;
        managed += d.managed ? 1 : 0;
    }
    nlohmann::json requests = nlohmann::json::object();
    for (const auto& [type, count] : requests_) {
        // JSON object keys are strings, so message types become "2", "9" and so on; the lost count
        // is part of the arrived count.
        requests[std::to_string(type)] = {{"arrived", count.arrived}, {"lost", count.lost}};
    }
    return {{"event", "stats"},   {"devices", devices_.size()}, {"received", received_},    {"sent", sent_},
            {"lost", lost_},      {"rejected", rejected_},      {"heartbeats", heartbeats}, {"acks", acks},
            {"managed", managed}, {"requests", requests}};
}

namespace {
constexpr std::size_t kReceiveBurst = 256; // datagrams taken per wake-up before timers run again
}

void SimFleet::OnDiscoveryReadable() {
    // One byte over the largest datagram means an oversized datagram is passed on longer than the
    // limit rather than cut to exactly it.
    std::uint8_t buf[kMaxDatagram + 1];
    for (std::size_t k = 0; k < kReceiveBurst; ++k) {
        sockaddr_in from{};
        const long n = SimSockets::Receive(sockets_.DiscoveryFd(), buf, sizeof buf, from);
        if (n < 0) {
            return;
        }
        // The min keeps the view inside the buffer even if Receive reports more bytes than it
        // copied.
        Received("0.0.0.0", kPortDiscoverSend, from, ConstBytes(buf, std::min<std::size_t>(n, sizeof buf)));
    }
}

void SimFleet::OnRequestReadable() {
    std::uint8_t buf[kMaxDatagram + 1];
    for (std::size_t k = 0; k < kReceiveBurst; ++k) {
        sockaddr_in from{};
        const long n = SimSockets::Receive(sockets_.RequestFd(), buf, sizeof buf, from);
        if (n < 0) {
            return;
        }
        Received(kRequestGroup, kPortHeartbeat, from, ConstBytes(buf, std::min<std::size_t>(n, sizeof buf)));
    }
}

void SimFleet::Received(const char* local, std::uint16_t port, const sockaddr_in& from, ConstBytes bytes) {
    ++received_;
    const Ipv4 console = ntohl(from.sin_addr.s_addr);
    const std::string peer = IpText(console) + ":" + std::to_string(ntohs(from.sin_port));
    std::string why;
    const auto d = DecodeDatagram(bytes, why);
    const char* note = nullptr;
    // The loss draw is made only for a decodable datagram, so refused datagrams do not advance the
    // fault generator.
    const bool lost = d && faults_.Lose();
    if (!d) {
        note = "refused";
    } else if (lost) {
        note = "lost";
    }
    events_.Datagram({"rx", port, peer, local, bytes, note});
    if (!d) {
        ++rejected_;
        SimLog("datagram from %s refused: %s", peer.c_str(), why.c_str());
        return;
    }
    // Only the request socket counts by type, and lost datagrams are counted too; discovery
    // traffic is not counted here.
    if (port == kPortHeartbeat) {
        RequestCount& count = requests_[d->msgType];
        ++count.arrived;
        count.lost += lost ? 1 : 0;
    }
    if (lost) {
        ++lost_;
        return;
    }
    if (port == kPortDiscoverSend) {
        if (d->msgType == KORVA_APDiscoverRequest) {
            Discovery(*d, console);
        }
        return;
    }
    // A request for a MAC that no device has is dropped without a log line.
    const auto it = byMac_.find(Key(d->mac));
    if (it != byMac_.end()) {
        Request(it->second, *d, console);
    }
}

void SimFleet::Discovery(const Datagram&, Ipv4 console) {
    const double now = loop_.Now();
    // Offline devices, whether rebooting or silenced, do not answer; each online device waits a
    // random share of answerSpreadMs, so the answers do not arrive as one burst.
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        if (!devices_[i].Online(now)) {
            continue;
        }
        const double spread = faults_.Uniform(0, timing_.answerSpreadMs / 1000.0);
        Answer(i, KORVA_APDiscoverRequest, EncodeSummary(devices_[i], devices_[i].UpTime(now)), console,
               kPortDiscoverRecv, {}, spread);
    }
}

void SimFleet::Answer(std::size_t i, std::uint16_t type, Payload payload, Ipv4 to, std::uint16_t port,
                      std::function<void()> then, double extra) {
    SimDevice& dev = devices_[i];
    const Ipv4 from = dev.address; // an answer leaves from the address the request reached
    // These values are captured now: a move before the timer fires does not change the source
    // address, and a reboot makes the stored epoch differ.
    const std::uint64_t epoch = dev.epoch;
    auto send = [this, i, type, payload = std::move(payload), to, port, then = std::move(then), from, epoch] {
        if (devices_[i].epoch != epoch) {
            return; // rebooted in the meantime: the answer is gone with the old run
        }
        // A silenced type sends nothing but still runs `then`, while a reboot skips both.
        if (faults_.Silent(type)) {
            Event(i, "silent", {{"msg_type", type}});
        } else {
            const SimDevice& dev = devices_[i];
            Transmit(i, from, to, port, EncodeDatagram(dev.apType, type, 0, dev.mac, payload));
        }
        if (then) {
            then();
        }
    };
    const double delay = extra + faults_.AnswerDelay();
    if (delay <= 0) {
        send();
    } else {
        loop_.After(delay, std::move(send));
    }
}

void SimFleet::Transmit(std::size_t i, Ipv4 from, Ipv4 to, std::uint16_t port, const Payload& datagram) {
    const std::string peer = IpText(to) + ":" + std::to_string(port);
    const std::string local = IpText(from);
    // One loss draw covers the datagram and any duplicate of it; the draws come in the order loss,
    // duplicate, then one malform per copy.
    if (faults_.Lose()) {
        ++lost_;
        events_.Datagram({"lost", port, peer, local, datagram, "lost"});
        return;
    }
    const int copies = faults_.Duplicate() ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        const char* note = c == 1 ? "duplicate" : nullptr;
        Payload wire = datagram;
        if (faults_.Malform()) {
            // Corrupt replaces the note, so a corrupted duplicate is logged with its corruption
            // instead of as "duplicate".
            wire = faults_.Corrupt(datagram, note);
        }
        std::string why;
        if (!sockets_.SendFrom(from, to, port, wire, why)) {
            SimLog("device %s: send to %s failed: %s", MacText(devices_[i].mac).c_str(), peer.c_str(),
                   why.c_str());
            events_.Datagram({"lost", port, peer, local, wire, "send failed"});
            // A failed copy counts neither toward sent_ nor toward lastSent, and the second copy
            // is still tried.
            continue;
        }
        ++sent_;
        devices_[i].lastSent = loop_.Now();
        events_.Datagram({"tx", port, peer, local, wire, note});
    }
}

void SimFleet::StartHeartbeats(std::size_t i) {
    SimDevice& dev = devices_[i];
    // A managed device already has a chain, and starting another would double its beats.
    if (dev.managed) {
        return;
    }
    dev.managed = true;
    const std::uint64_t gen = ++dev.heartbeatGen;
    Event(i, "managed", {{"console", IpText(dev.console)}});
    // The first beat comes at a random point of the period so a large fleet does not beat at once.
    loop_.After(faults_.Uniform(0.05, timing_.heartbeatSeconds), [this, i, gen] { Heartbeat(i, gen); });
}

void SimFleet::Heartbeat(std::size_t i, std::uint64_t gen) {
    SimDevice& dev = devices_[i];
    if (dev.heartbeatGen != gen || !dev.managed) {
        return;
    }
    const double now = loop_.Now();
    // A beat that falls while the device is offline or silenced is skipped, but the chain goes on,
    // so beats resume when the silence ends.
    if (dev.Online(now) && !faults_.Silent(KORVA_APHeartbeat)) {
        ++dev.heartbeats;
        // The gap is measured from the later of the last beat and the last report: a report at 10,
        // a beat at 12 and this beat at 42 give a gap of 30.
        dev.longestGap = std::max(dev.longestGap, now - std::max(dev.lastBeat, dev.reportedAt));
        dev.lastBeat = now;
        Transmit(
            i, dev.address, dev.console, kPortHeartbeat,
            EncodeDatagram(dev.apType, KORVA_APHeartbeat, 0, dev.mac, EncodeHeartbeat(dev, dev.UpTime(now))));
    }
    // The next beat is one period after this one, whether or not this one was sent.
    loop_.After(timing_.heartbeatSeconds, [this, i, gen] { Heartbeat(i, gen); });
}

void SimFleet::Reboot(std::size_t i, const char* why) {
    SimDevice& dev = devices_[i];
    if (dev.rebooting) {
        // The last restart's time is over (the device took a request) but a busy loop has not run
        // its "back" yet: tell it now, so that every "rebooting" has its "back".
        ComeBack(i);
    }
    // The silence is the reboot time multiplied by timeScale; the new epoch and generation cancel
    // pending answers, the old heartbeat chain and an earlier reboot's return.
    const double silent = faults_.Scale(timing_.rebootSeconds);
    dev.offlineUntil = loop_.Now() + silent;
    ++dev.epoch;
    ++dev.heartbeatGen;
    dev.managed = false;
    dev.vlanRestartPending = false;
    dev.upgrading = false;
    dev.rebooting = true;
    Event(i, "rebooting", {{"reason", why}, {"seconds", silent}});
    const std::uint64_t epoch = dev.epoch;
    loop_.After(silent, [this, i, epoch] {
        // Both checks are needed: a later reboot changes the epoch, and an early ComeBack called
        // from Reboot clears rebooting.
        if (devices_[i].epoch == epoch && devices_[i].rebooting) {
            ComeBack(i);
        }
    });
}

void SimFleet::ComeBack(std::size_t i) {
    SimDevice& d = devices_[i];
    d.rebooting = false;
    d.offlineUntil = -1;
    // Up-time counts from zero from this moment; managed stays false until StartHeartbeats runs
    // again.
    d.bootTime = loop_.Now();
    d.upTimeAtBoot = 0;
    Event(i, "back", {{"address", IpText(d.address)}});
}

void SimFleet::MoveTo(std::size_t i, Ipv4 addr, Ipv4 mask) {
    SimDevice& dev = devices_[i];
    // Moving to the current address does nothing, and a refused address leaves the device where it
    // was.
    if (addr == dev.address) {
        return;
    }
    std::string why;
    if (!addAddress_(addr, mask, why)) {
        Event(i, "address refused", {{"address", IpText(addr)}, {"reason", why}});
        SimLog("device %s cannot move to %s: %s", MacText(dev.mac).c_str(), IpText(addr).c_str(),
               why.c_str());
        return;
    }
    Event(i, "address", {{"from", IpText(dev.address)}, {"to", IpText(addr)}});
    dev.address = addr;
    dev.movedAt = loop_.Now();
}

void SimFleet::Silence(std::size_t i, double seconds) {
    SimDevice& dev = devices_[i];
    // Taking the maximum keeps a longer silence or an unfinished reboot; epoch and generation
    // stay, so the heartbeat chain keeps running and skips beats until the silence ends.
    dev.offlineUntil = std::max(dev.offlineUntil, loop_.Now() + seconds);
    Event(i, "silent", {{"seconds", seconds}});
}

void SimFleet::Move(std::size_t i, Ipv4 addr) {
    SimDevice& dev = devices_[i];
    // The next report names the address the device now sends from, as after a lease change.
    PutIp(dev.block, r::kIp, addr);
    // The mask is the one already in the report block, unchanged by the move.
    MoveTo(i, addr, GetIp(dev.block, r::kMask));
}

nlohmann::json SimFleet::Truth() const {
    const double now = loop_.Now();
    nlohmann::json list = nlohmann::json::array();
    for (const SimDevice& d : devices_) {
        // Times still at their initial -1 have not happened in this run.
        list.push_back({{"mac", MacText(d.mac)},
                        {"ip", IpText(d.address)},
                        {"online", d.Online(now)},
                        {"managed", d.managed},
                        {"reported_at", d.reportedAt},
                        {"last_beat", d.lastBeat},
                        {"longest_gap", d.longestGap},
                        {"moved_at", d.movedAt},
                        {"last_sent", d.lastSent}});
    }
    return {{"now", now}, {"devices", std::move(list)}};
}

} // namespace cpe::sim
