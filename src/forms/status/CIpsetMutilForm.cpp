/*
 * Lets the operator give one address, or a begin-to-end range, with mask, gateway and DNS for a
 * queue of selected devices, and applies it on a worker thread. The constructor fills the text
 * fields from the devices' addressing bytes. Save runs Check, stops at its first message, parses
 * the fields into range_ and starts the worker, either plainly or through outcome_ so that each
 * device's new report is judged. Tick only advances after Save has started it; it moves the
 * progress position and sends the unmanage and discover requests that find the devices again at
 * their new addresses.
 */
#include "forms/status/CIpsetMutilForm.h"

#include "forms/rules/rule_messages.h"
#include "forms/status/status_verification.h"

#include <map>

namespace cpe {
namespace {

// Reads four consecutive bytes starting at the pointer, so each call covers one address.
std::u32string AddressText(const std::uint8_t* bytes) {
    return ToU32(IpBytesToText({bytes[0], bytes[1], bytes[2], bytes[3]}));
}

std::uint32_t Number(const IpBytes& ip) {
    return (std::uint32_t{ip[0]} << 24) | (std::uint32_t{ip[1]} << 16) | (std::uint32_t{ip[2]} << 8) | ip[3];
}

// Text that does not parse becomes a value-initialized IpBytes. Save relies on Check having
// accepted the texts first.
IpBytes Parsed(std::u32string_view text) {
    return ParseDottedAddress(text).value_or(IpBytes{});
}

} // namespace

CIpsetMutilForm::CIpsetMutilForm(IPageLink& link, IOperatorMessages& messages, PageWorker& worker,
                                 std::vector<SelectionRecord> queue,
                                 const std::array<std::uint8_t, 22>& addressing, ChangeOutcome* outcome)
    : link_(link), messages_(messages), worker_(worker), outcome_(outcome), queue_(std::move(queue)) {
    // Offsets within the addressing bytes: mode 0, then five addresses of four bytes.
    fields_.begin = AddressText(&addressing[1]);
    fields_.mask = AddressText(&addressing[5]);
    fields_.gateway = AddressText(&addressing[9]);
    fields_.dns1 = AddressText(&addressing[13]);
    fields_.dns2 = AddressText(&addressing[17]);
}

const char* CIpsetMutilForm::beginLabel() const {
    return singleDevice() ? CPE_TR("IP_Address") : CPE_TR("IP_Address_Begin");
}

// The rules run in a fixed order and the first failure is returned. When only one device is
// queued, the end field is not checked at all.
RuleMessage CIpsetMutilForm::Check() const {
    const Fields& f = fields_;
    const bool several = !singleDevice();
    if (!IsHostAddress(f.begin)) {
        return CPE_TR("The ip address is invalid!");
    }
    if (!IsNetmask(f.mask)) {
        return CPE_TR("The subnet mask is invalid!");
    }
    if (!IsHostAddress(f.gateway, true)) {
        return CPE_TR("The gateway address is invalid!");
    }
    if (f.begin == f.gateway) {
        return rule_message::kIpGatewaySame;
    }
    const IpBytes begin = Parsed(f.begin);
    const IpBytes mask = Parsed(f.mask);
    if (several) {
        if (!IsHostAddress(f.end) || Number(Parsed(f.end)) <= Number(begin)) {
            return CPE_TR("The ip address is invalid!");
        }
        if (f.end == f.gateway) {
            return rule_message::kIpGatewaySame;
        }
    }
    if (NetworkAddressText(begin, mask) == f.begin) {
        return CPE_TR("IP Address can't be the network segment!");
    }
    // An unset gateway skips the subnet rule. Otherwise both ends of the range must share the
    // gateway's subnet under the mask.
    if (!IsUnsetAddress(f.gateway)) {
        const IpBytes gateway = Parsed(f.gateway);
        if (!IsSameSubnet(gateway, begin, mask) || (several && !IsSameSubnet(gateway, Parsed(f.end), mask))) {
            return rule_message::kNotSameSubnet;
        }
    }
    return CheckDnsRules(f.dns1, f.dns2);
}

bool CIpsetMutilForm::Save() {
    // Once started, later calls do nothing, so a second press cannot start a second worker.
    if (started_) {
        return false;
    }
    if (RuleMessage message = Check()) {
        messages_.ShowMessage(message, MessageIcon::None, true);
        return false;
    }
    range_.begin = Parsed(fields_.begin);
    // A single device gets a range of one address, with begin equal to end.
    range_.end = singleDevice() ? range_.begin : Parsed(fields_.end);
    range_.mask = Parsed(fields_.mask);
    range_.gateway = Parsed(fields_.gateway);
    range_.dns1 = Parsed(fields_.dns1);
    range_.dns2 = Parsed(fields_.dns2);

    if (outcome_) {
        StartVerified();
    } else {
        // The queue and range are copied into the lambda, so the thread keeps its own copies while
        // the form goes on. The link is held by reference.
        worker_.Start([&link = link_, queue = queue_, range = range_](std::stop_token stop) {
            SetIpThreadFunc(link, queue, range, stop);
        });
    }
    // These are set only after the worker has started, so Tick does not advance before Save
    // succeeds.
    started_ = true;
    progressing_ = true;
    position_ = 1;
    countdown_ = kRediscoveryRounds;
    return true;
}

void CIpsetMutilForm::StartVerified() {
    // Each device's fresh report comes from the address the range gives it.
    std::map<std::string, std::string> assigned;
    // Maps each device's MAC address to the address assigned in queue order, so the judge can
    // compare it with what the device reports.
    const std::vector<IpBytes> addresses = AssignIpRange(range_.begin, range_.end, queue_.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        assigned[queue_[i].mac] = IpBytesToText(addresses[i]);
    }
    const std::uint64_t ticket = outcome_->Begin();
    worker_.Start([&link = link_, outcome = outcome_, ticket, queue = queue_, range = range_,
                   assigned = std::move(assigned)](std::stop_token stop) {
        outcome->SendAndJudge(
            ticket, link, RecordsOf(queue),
            [&](IPageLink& recorder) { SetIpThreadFunc(recorder, queue, range, stop); },
            [&](const ap_info_stu& record) {
                // A record whose MAC address is not in the map is judged against an empty address
                // text.
                const auto it = assigned.find(record.mac());
                return AddressVerification(it == assigned.end() ? std::string() : it->second);
            },
            stop);
    });
}

bool CIpsetMutilForm::Tick() {
    if (!progressing_) {
        return false;
    }
    // The condition p + 6 * countdown_ == 35 is met once per countdown value, and each decrement
    // moves the next hit six positions later. With a countdown of 3 the first hit is at p = 17,
    // because 17 + 18 = 35.
    const int p = position_++;
    // At p = 17, 23 and 29: forget the devices once, then rediscover at their new addresses.
    if (countdown_ > 0 && p + 6 * countdown_ == 35) {
        // Only the first hit sends the unmanage request, because countdown_ still equals its start
        // value only before the first decrement.
        if (countdown_ == kRediscoveryRounds) {
            link_.SendUnmanage();
        }
        --countdown_;
        link_.SendDiscover();
    }
    // Returns true exactly once, on the tick that reaches kProgressEnd. After that, progressing_
    // is false and every later call returns false.
    if (position_ >= kProgressEnd) {
        position_ = kProgressEnd;
        progressing_ = false;
        return true;
    }
    return false;
}

} // namespace cpe
