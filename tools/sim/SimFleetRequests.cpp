// The request side of SimFleet: what a device does with each message type addressed to it.
#include "SimFleet.h"
#include "device_requests.h"
#include "link/message_types.h"
#include "sim_log.h"
#include "survey.h"
#include "tftp_client.h"

#include <algorithm>

namespace cpe::sim {

namespace r = layout::rep;
namespace q = layout::req;

namespace {
// A one-byte answer payload: 0 for success here, 1 for failure below. Both are reused by several
// message types.
const std::vector<std::uint8_t> kOk = {0};
const std::vector<std::uint8_t> kFailed = {1};
// Devices' fetch times step from one to two times the least transfer time in this many steps.
constexpr std::size_t kTransferSpreadSteps = 5;
} // namespace

// Routes one request that has already been matched to device i. A device inside its reboot window
// drops every type, heartbeat acks included, and only logs an event. Types that change settings go
// through Configure. Types that are not listed are logged and get no answer.
void SimFleet::Request(std::size_t i, const Datagram& d, Ipv4 console) {
    SimDevice& dev = devices_[i];
    const double now = loop_.Now();
    const std::uint16_t t = d.msgType;
    if (!dev.Online(now)) {
        Event(i, "ignored while rebooting", {{"msg_type", t}});
        return;
    }
    switch (t) {
    case KORVA_APDiscoverRequest:
        // No payload is sent, but the console address is recorded. Later answers and heartbeats of
        // this device go to it.
        dev.console = console; // the console confirms that it heard the answer; nothing to send
        return;
    case KORVA_APConfigGetRequest:
        dev.console = console;
        // A report request restarts the heartbeat bookkeeping. The report time is set to now and
        // longestGap goes back to 0 before the report goes out, and heartbeats start from here.
        dev.reportedAt = now;
        dev.longestGap = 0;
        Answer(i, t, EncodeReport(dev, dev.UpTime(now)), console, kPortConfig);
        StartHeartbeats(i);
        return;
    case KORVA_APHeartbeatAck:
        ++dev.acks;
        return;
    case KORVA_APUnmanageRequest:
        // The check keeps a repeated unmanage from logging twice. heartbeatGen still changes only
        // once per real unmanage.
        if (dev.managed) {
            dev.managed = false;
            ++dev.heartbeatGen;
            Event(i, "unmanaged");
        }
        return;
    case KORVA_APSearchApRequest:
        Survey(i, console);
        return;
    case KORVA_APBridgeSetRequest:
        Bridge(i, d, console);
        return;
    case KORVA_APUpgradeRequest:
        Upgrade(i, d, console);
        return;
    case KORVA_APRebootRequest:
    case KORVA_APRestoreRequest:
        // A failure set up in the fault plan answers with failure and does not reboot. The device
        // stays online with its settings.
        if (faults_.Fails(t)) {
            Answer(i, t, kFailed, console, kPortConfig);
            return;
        }
        // The restore and the reboot run in the callback after the answer is sent. The
        // acknowledgement therefore leaves from the address the console already knows, before the
        // block and address go back to the factory copy.
        Answer(i, t, kOk, console, kPortConfig, [this, i, t] {
            SimDevice& dv = devices_[i];
            if (t == KORVA_APRestoreRequest) {
                dv.block = dv.factory;
                PutIp(dv.block, r::kIp, dv.factoryAddress);
                dv.address = dv.factoryAddress;
                Event(i, "restored");
            }
            Reboot(i, t == KORVA_APRestoreRequest ? "restore" : "reboot");
        });
        return;
    case KORVA_APUpgradeStateRequest:
        Answer(i, t, faults_.Fails(t) ? kFailed : kOk, console, kPortConfig);
        return;
    case KORVA_APIpSetRequest:
    case KORVA_APWirelessSetRequest:
    case KORVA_APTimeRebootSetRequest:
    case KORVA_APNameSetRequest:
    case KORVA_APVlanSetRequest:
    case KORVA_APTransparentBridgeRequest:
    case KORVA_APTdMaenRequest:
        Configure(i, d, console);
        return;
    default:
        Event(i, "ignored", {{"msg_type", t}});
        return;
    }
}

// A failure from the fault plan is answered at once. A payload that fails validation gets no
// answer at all; it only counts in rejected_ and is logged. Accepted changes are answered with
// kOk. IP and VLAN changes then also move or restart the device.
void SimFleet::Configure(std::size_t i, const Datagram& d, Ipv4 console) {
    SimDevice& dev = devices_[i];
    const std::uint16_t t = d.msgType;
    if (faults_.Fails(t)) {
        Event(i, "failing on purpose", {{"msg_type", t}});
        Answer(i, t, kFailed, console, kPortConfig);
        return;
    }
    const ConstBytes p(d.payload);
    ApplyResult res;
    switch (t) {
    case KORVA_APIpSetRequest:
        res = ApplyAddressing(dev.block, p);
        break;
    case KORVA_APWirelessSetRequest:
        res = ApplyWireless(dev.block, dev.apType, p);
        break;
    case KORVA_APTimeRebootSetRequest:
        res = ApplySchedule(dev.block, p);
        break;
    case KORVA_APNameSetRequest:
        res = ApplyName(dev.block, p);
        break;
    case KORVA_APVlanSetRequest:
        res = ApplyVlan(dev.block, dev.apType, p);
        break;
    default:
        // Both remaining types handled here, transparent bridge and the TdMaen type, carry the
        // switch payload. ApplySwitch chooses the field by type.
        res = ApplySwitch(dev.block, t, p);
        break;
    }
    if (!res.ok) {
        ++rejected_;
        Event(i, "refused", {{"msg_type", t}, {"reason", res.why}});
        SimLog("device %s refused type %u: %s", MacText(dev.mac).c_str(), static_cast<unsigned>(t),
               res.why.c_str());
        return;
    }
    Event(i, "changed", {{"msg_type", t}, {"fields", res.changed}});
    if (t == KORVA_APIpSetRequest) {
        const Ipv4 ip = GetIp(dev.block, r::kIp);
        const Ipv4 mask = GetIp(dev.block, r::kMask);
        // A zero apply-flag byte means the address change belongs with an announced VLAN change.
        // After the move, a pending VLAN restart happens at once instead of waiting for the VLAN
        // timer.
        const bool together = Get8(p, q::kIpApplyFlag) == 0;
        // Answer from the old address first, then move.
        Answer(i, t, kOk, console, kPortConfig, [this, i, ip, mask, together] {
            MoveTo(i, ip, mask);
            if (together && devices_[i].vlanRestartPending) {
                Reboot(i, "vlan and address change");
            }
        });
        return;
    }
    if (t == KORVA_APVlanSetRequest) {
        if (Get8(p, q::kVlanWithIpFlag) == 1) {
            // An address change follows; the restart waits for it (or for a while).
            dev.vlanRestartPending = true;
            // The epoch is captured so the timer does nothing if the device restarted meanwhile,
            // or if the IP change already cleared vlanRestartPending. The wait is scaled by the
            // fault plan like other device times.
            const std::uint64_t epoch = dev.epoch;
            Answer(i, t, kOk, console, kPortConfig);
            loop_.After(faults_.Scale(timing_.vlanWaitSeconds), [this, i, epoch] {
                if (devices_[i].epoch == epoch && devices_[i].vlanRestartPending) {
                    Reboot(i, "vlan change");
                }
            });
        } else {
            Answer(i, t, kOk, console, kPortConfig, [this, i] { Reboot(i, "vlan change"); });
        }
        return;
    }
    Answer(i, t, kOk, console, kPortConfig);
}

void SimFleet::Survey(std::size_t i, Ipv4 console) {
    std::vector<SurveyEntry> entries;
    // The neighbour list comes from the fleet, the seed and the current time. The survey can
    // therefore differ from one moment to the next.
    for (const Neighbour& n : Neighbours(devices_, i, seed_, loop_.Now())) {
        entries.push_back(n.entry);
    }
    const auto packets = EncodeSurvey(entries);
    Event(i, "survey", {{"entries", entries.size()}, {"packets", packets.size()}});
    const double at = faults_.Scale(timing_.surveySeconds);
    // Packets leave 5 ms apart after the scaled survey time. For example, three packets with at =
    // 2.0 go out at 2.000, 2.005 and 2.010 seconds, plus the fault plan's delay.
    for (std::size_t k = 0; k < packets.size(); ++k) {
        Answer(i, KORVA_APSearchApRequest, packets[k], console, kPortConfig, {},
               at + 0.005 * static_cast<double>(k));
    }
}

void SimFleet::Bridge(std::size_t i, const Datagram& d, Ipv4 console) {
    SimDevice& dev = devices_[i];
    if (faults_.Fails(KORVA_APBridgeSetRequest)) {
        Answer(i, KORVA_APBridgeSetRequest, kFailed, console, kPortConfig);
        return;
    }
    BridgeRequest req;
    std::string why;
    if (!ParseBridge(d.payload, req, why)) {
        ++rejected_;
        Event(i, "refused", {{"msg_type", d.msgType}, {"reason", why}});
        return;
    }
    // The loop keeps the last heard neighbour whose MAC matches. The pointer stays valid because
    // `heard` lives until the end of the function.
    const Neighbour* ap = nullptr;
    const auto heard = Neighbours(devices_, i, seed_, loop_.Now());
    for (const Neighbour& n : heard) {
        if (n.entry.mac == req.bridgeMac) {
            ap = &n;
        }
    }
    // Checks run in this order, and the first mismatch sets the reason. Modes above 4 are never
    // bridgeable. A WEP request picks its key with index & 3, so any index byte maps to slots 0–3.
    // WPA modes 2 and up compare the PSK.
    if (ap == nullptr) {
        why = "access point not heard";
    } else if (ap->entry.ssid != req.ssid) {
        why = "SSID does not match";
    } else if (ap->secureMode > 4 || ap->secureMode != req.secureMode) {
        why = "security mode does not match";
    } else if (req.secureMode == 1 && req.wepKeys[req.wepKeyIndex & 3] != ap->key) {
        why = "wrong key";
    } else if (req.secureMode >= 2 && req.pskKey != ap->key) {
        why = "wrong key";
    }
    if (!why.empty()) {
        Event(i, "bridge failed", {{"reason", why}, {"bridge_mac", MacText(req.bridgeMac)}});
        Answer(i, KORVA_APBridgeSetRequest, kFailed, console, kPortConfig);
        return;
    }
    // The channel written is the one the access point was heard on, not the one in the request.
    // The move after the answer uses the block's address, which ApplyBridge changes only when the
    // request carries a nonzero IP.
    const ApplyResult res = ApplyBridge(dev.block, d.payload, ap->entry.channel);
    Event(i, "bridged", {{"bridge_mac", MacText(req.bridgeMac)}, {"fields", res.changed}});
    const Ipv4 ip = GetIp(dev.block, r::kIp);
    const Ipv4 mask = GetIp(dev.block, r::kMask);
    Answer(i, KORVA_APBridgeSetRequest, kOk, console, kPortConfig,
           [this, i, ip, mask] { MoveTo(i, ip, mask); });
}

// An unparsable request gets no answer. A valid one is always acknowledged, even as a repeat. Only
// the first starts the chain: an UpgradeResult kOk after a scaled 1 s, then the fetch, then
// UpgradeDone.
void SimFleet::Upgrade(std::size_t i, const Datagram& d, Ipv4 console) {
    SimDevice& dev = devices_[i];
    UpgradeRequest req;
    std::string why;
    if (!ParseUpgrade(d.payload, req, why)) {
        ++rejected_;
        Event(i, "refused", {{"msg_type", d.msgType}, {"reason", why}});
        return;
    }
    Answer(i, KORVA_APUpgradeRequest, kOk, console, kPortConfig);
    if (dev.upgrading) {
        return; // a repeat of the request that is already being served
    }
    dev.upgrading = true;
    Event(i, "upgrade", {{"file", req.file}, {"size", req.size}});
    const std::uint64_t epoch = dev.epoch;
    // The fault is drawn once here, when the upgrade starts. A planned failure skips the fetch and
    // is reported as a failed transfer.
    const bool fail = faults_.Fails(KORVA_APUpgradeRequest);
    Answer(
        i, KORVA_APUpgradeResult, kOk, console, kPortConfig,
        [this, i, epoch, console, req, fail] {
            if (fail) {
                TftpResult r;
                r.why = "failing on purpose";
                UpgradeDone(i, epoch, console, req.size, r);
                return;
            }
            const Ipv4 local = devices_[i].address;
            const std::uint16_t port = timing_.tftpPort;
            // A slow radio: the fetch takes at least the transfer time, so campaigns have a
            // known cycle whatever the loopback's speed; radios differ, so device by device it
            // is one to two times that.
            const double spread =
                1.0 + static_cast<double>(i % kTransferSpreadSteps) / (kTransferSpreadSteps - 1);
            const double least = loop_.Now() + faults_.Scale(timing_.transferSeconds * spread);
            // Finished transfers are dropped before a new one is added, and the jthread destructor
            // joins each one. std::list keeps `transfer` at a fixed address while other elements
            // are added or removed, so the thread can hold a reference to it.
            transfers_.remove_if([](const Transfer& t) { return t.done.load(); });
            Transfer& transfer = transfers_.emplace_back();
            transfer.thread = std::jthread([this, &transfer, i, epoch, console, req, local, port, least] {
                // The fetch blocks on this worker thread, not on the loop. stopping_ is passed in
                // so a shutdown can cut it short.
                const TftpResult res = TftpFetch(local, console, port, req.file, stopping_);
                if (!stopping_) {
                    // The result is handed back to the loop thread with Post. There it waits out
                    // whatever is left of the least transfer time, measured from when the fetch
                    // began. A fetch that already took longer is finished at once, because of
                    // max(0, …).
                    loop_.Post([this, i, epoch, console, req, res, least] {
                        loop_.After(std::max(0.0, least - loop_.Now()), [this, i, epoch, console, req, res] {
                            UpgradeDone(i, epoch, console, req.size, res);
                        });
                    });
                }
                transfer.done = true;
            });
        },
        faults_.Scale(1.0));
}

void SimFleet::UpgradeDone(std::size_t i, std::uint64_t epoch, Ipv4 console, std::uint32_t announced,
                           const TftpResult& result) {
    SimDevice& dev = devices_[i];
    // A result from before a restart is thrown away. The device lost the upgrade with the reboot.
    if (dev.epoch != epoch) {
        return;
    }
    // Success needs the exact announced size as well as a clean fetch. For example, a fetch of 998
    // bytes against 1000 announced counts as a failed transfer.
    const bool ok = result.ok && result.bytes == announced;
    Event(i, "transfer",
          {{"ok", ok},
           {"bytes", result.bytes},
           {"announced", announced},
           {"reason", ok          ? ""
                      : result.ok ? "size differs from the announced size"
                                  : result.why}});
    if (!ok) {
        dev.upgrading = false;
        // A failed transfer is reported at once with 1 and clears `upgrading`, so the console can
        // ask again.
        Answer(i, KORVA_APUpgradeResult, Payload{1}, console, kPortConfig);
        return;
    }
    // A good file can still fail to install per device. That failure is reported only after the
    // scaled flash time, as a real device would be.
    if (faults_.UpgradeFails(i)) {
        // The file arrived but does not install: the device says so after trying.
        Answer(
            i, KORVA_APUpgradeResult, Payload{1}, console, kPortConfig,
            [this, i] {
                devices_[i].upgrading = false;
                Event(i, "upgrade failed", {{"reason", "failing on purpose"}});
            },
            faults_.Scale(timing_.upgradeFlashSeconds));
        return;
    }
    Answer(
        i, KORVA_APUpgradeResult, Payload{2}, console, kPortConfig,
        [this, i] {
            SimDevice& dv = devices_[i];
            // On success the answer is 2 after the flash time. Then the reported version's number
            // goes up by one and the device reboots.
            const std::string next =
                NextVersion(GetText(dv.block, r::kVersion, r::kTextWidth, r::kVersionLen));
            PutText(dv.block, r::kVersion, r::kTextWidth, r::kVersionLen, next);
            Event(i, "upgraded", {{"version", next}});
            Reboot(i, "upgrade");
        },
        faults_.Scale(timing_.upgradeFlashSeconds));
}

} // namespace cpe::sim
