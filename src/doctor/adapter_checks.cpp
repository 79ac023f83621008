/*
 * Judges the adapters the console would use and the reverse-path filtering on them. CheckAdapters
 * gives one PASS per adapter, or a single FAIL whose fix depends on loopback mode.
 * CheckReversePath reads rp_filter values under procRoot and warns about every adapter where
 * strict filtering applies. It builds one sysctl command that sets loose mode on "all" and on each
 * of those adapters.
 */
#include "doctor/doctor_checks.h"
#include "lang/language.h"

#include <algorithm>
#include <fstream>

namespace cpe::doctor {
namespace {

// Joins the adapter's addresses as "address/mask" items separated by ", "; the result is empty
// when the adapter has no address.
std::string AddressList(const LocalAdapter& adapter) {
    std::string list;
    for (const auto& a : adapter.addresses) {
        list += (list.empty() ? "" : ", ") + a.address + "/" + a.mask;
    }
    return list;
}

// rp_filter of a conf folder, -1 when it cannot be read.
int ReadRpFilter(const std::filesystem::path& conf, const std::string& name) {
    // A missing file or non-numeric content gives -1, so std::max lets the other value decide.
    std::ifstream in(conf / name / "rp_filter");
    int value = -1;
    if (!(in >> value)) {
        return -1;
    }
    return value;
}

// The rp_filter value for strict mode; 2 is loose mode, which the fix below writes.
constexpr int kRpFilterStrict = 1;

} // namespace

std::vector<CheckResult> CheckAdapters(const std::vector<LocalAdapter>& adapters, bool loopback) {
    std::vector<CheckResult> results;
    for (const auto& adapter : adapters) {
        results.push_back(
            {CheckLevel::Pass,
             "adapters",
             {CPE_TR("adapter %1 (%2): %3"), {adapter.name, adapter.description, AddressList(adapter)}},
             {}});
    }
    // A FAIL appears only when no adapter was passed in; the fix shown depends on loopback mode.
    if (results.empty()) {
        if (loopback) {
            results.push_back({CheckLevel::Fail,
                               "adapters",
                               {CPE_TR("loopback mode, but lo has no IPv4 address")},
                               {CPE_TR("run: %1"), {"sudo ip link set lo up"}}});
        } else {
            results.push_back(
                {CheckLevel::Fail,
                 "adapters",
                 {CPE_TR("no Ethernet adapter is up with an IPv4 address")},
                 {CPE_TR("connect the cable and give the adapter an address in the devices' subnet: %1"),
                  {"sudo ip addr add 192.168.1.100/24 dev eth0"}}});
        }
    }
    return results;
}

CheckResult CheckReversePath(const std::vector<LocalAdapter>& adapters, bool loopback,
                             const std::filesystem::path& procRoot) {
    if (loopback) {
        return {CheckLevel::Pass,
                "rp_filter",
                {CPE_TR("loopback mode: reverse-path filtering does not apply")},
                {}};
    }
    const std::filesystem::path conf = procRoot / "sys/net/ipv4/conf";
    // The "all" value is read once and compared against each adapter. For example, all=0 with
    // eth0=1 gives max 1, so eth0 is strict; all=2 with eth0=1 gives 2, which is loose, so eth0 is
    // not listed; -1 for both gives -1, which is not strict.
    const int all = ReadRpFilter(conf, "all");
    std::vector<std::string> strict;
    for (const auto& adapter : adapters) {
        // The kernel applies the larger of the two values.
        if (std::max(all, ReadRpFilter(conf, adapter.name)) == kRpFilterStrict) {
            strict.push_back(adapter.name);
        }
    }
    if (strict.empty()) {
        return {CheckLevel::Pass,
                "rp_filter",
                {CPE_TR("reverse-path filtering lets the devices' answers in")},
                {}};
    }
    std::string names;
    // For example, if only eth0 is strict, the fix reads "sudo sysctl -w
    // net.ipv4.conf.all.rp_filter=2 net.ipv4.conf.eth0.rp_filter=2".
    std::string settings = "net.ipv4.conf.all.rp_filter=2";
    for (const auto& name : strict) {
        names += (names.empty() ? "" : ", ") + name;
        settings += " net.ipv4.conf." + name + ".rp_filter=2";
    }
    return {CheckLevel::Warn,
            "rp_filter",
            {CPE_TR("strict reverse-path filtering on %1 drops answers from devices outside its subnets"),
             {names}},
            {CPE_TR("run: %1"), {"sudo sysctl -w " + settings}}};
}

} // namespace cpe::doctor
