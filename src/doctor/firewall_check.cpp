/*
 * Reads the text of `nft list ruleset` or `iptables -S` one line at a time. Each input-chain rule
 * becomes a set of RuleReading flags found by matching words. Drops decides whether that rule
 * drops the console's traffic and notes whether some rule accepts all of it. CheckNft follows
 * chains through their header lines and the "hook input" line, while CheckIptables looks only at
 * "-P INPUT" and "-A INPUT" lines. Both pass the first dropping rule, the drop policy and the
 * accept flag to Verdict, which returns FAIL, WARN or PASS. CheckFirewall prefers the nft listing,
 * and handles the cases where no listing exists.
 */
#include "doctor/doctor_checks.h"
#include "lang/language.h"
#include "link/message_types.h"

#include <algorithm>
#include <sstream>

// A reading of the firewall good enough to name the usual culprits: an input rule that drops UDP
// 9785-9788 or the multicast group, a drop-everything rule, or an input policy of drop with no
// rule that lets the console's ports in. Rules in chains the input hook jumps to are not followed.
namespace cpe::doctor {
namespace {

// A rule that names this group, or the whole multicast range below, is treated as touching the
// devices' multicast traffic.
constexpr const char* kGroup = "239.255.255.250";
constexpr const char* kAllMulticast = "224.0.0.0/4";

// portsSeen means at least one port number was parsed. anyOurPort means some parsed port overlaps
// kPortDiscoverRecv..kPortConfig, and allOurPorts means the overlaps add up to that whole range.
struct RuleReading {
    bool drop = false;
    bool accept = false;
    bool portsSeen = false;
    bool anyOurPort = false;
    bool allOurPorts = false;
    bool group = false;
    bool udp = false;
    bool otherCriteria = false; // something that limits the rule to other traffic
};

// Reset at every table or chain header, so a rule counts only inside the chain that declared the
// input hook.
struct ChainState {
    bool input = false;
    bool policyDrop = false;
};

// Ports of a list like "9785", "9780-9790", "{ 9785, 9786-9788 }", "9785:9788" or "9785,9787".
void ReadPorts(std::string ports, RuleReading& r) {
    // Braces and commas become spaces, so each port or range is read as one word.
    std::replace_if(
        ports.begin(), ports.end(), [](char c) { return c == '{' || c == '}' || c == ','; }, ' ');
    std::istringstream in(ports);
    std::string item;
    int covered = 0;
    while (in >> item) {
        // A range is split at either '-' (as nft writes it) or ':' (as iptables writes it).
        const std::size_t dash = item.find_first_of("-:");
        try {
            const int low = std::stoi(item.substr(0, dash));
            const int high = dash == std::string::npos ? low : std::stoi(item.substr(dash + 1));
            r.portsSeen = true;
            // Each item is clipped to the console's range. With the 9785-9788 that the texts name,
            // the item 9780-9790 clips to 9785-9788 and adds 4 ports to covered.
            const int from = std::max(low, int{kPortDiscoverRecv});
            const int to = std::min(high, int{kPortConfig});
            if (from <= to) {
                r.anyOurPort = true;
                covered += to - from + 1;
            }
        } catch (const std::exception&) {
            // A word that is not a number ends the list; the ports read before it are kept.
            break; // the list ended
        }
    }
    // True when the clipped counts add up to at least the number of ports in the console's range.
    r.allOurPorts = covered >= kPortConfig - kPortDiscoverRecv + 1;
}

bool Has(const std::string& line, const char* word) {
    return line.find(word) != std::string::npos;
}

// Returns the first word after the key. When a '{' opens within the next three characters, it
// returns everything up to and including the first '}'. For example, "udp dport { 9785, 9786 }
// drop" with key "dport" gives " { 9785, 9786 }". The result is empty when the key is absent.
std::string After(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    std::string rest = line.substr(at + key.size());
    if (const std::size_t open = rest.find('{'); open != std::string::npos && open < 3) {
        return rest.substr(0, rest.find('}') + 1);
    }
    std::istringstream in(rest);
    std::string first;
    in >> first;
    return first;
}

// In nft, a verdict word may appear anywhere in the rule, and "reject" counts as a drop. Also,
// "l4proto" counts as UDP, and any address, tcp, icmp, ct state, interface, meta or ether match
// marks the rule as limited to other traffic.
RuleReading ReadNftRule(const std::string& line) {
    RuleReading r;
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
        r.drop = r.drop || w == "drop" || w == "reject";
        r.accept = r.accept || w == "accept";
    }
    if (Has(line, "dport")) {
        ReadPorts(After(line, "dport"), r);
    }
    r.group = Has(line, kGroup) || Has(line, kAllMulticast);
    r.udp = Has(line, "udp") || Has(line, "l4proto");
    r.otherCriteria = Has(line, "saddr") || Has(line, "daddr") || Has(line, "tcp") || Has(line, "icmp") ||
                      Has(line, "ct state") || Has(line, "iif") || Has(line, "meta") || Has(line, "ether");
    return r;
}

// In iptables, the verdict is the word after "-j ". "--dports" (multiport) is tried before
// "--dport", and any "-p ", "-s ", "-d ", "-i " or "-m " sets otherCriteria.
RuleReading ReadIptablesRule(const std::string& line) {
    RuleReading r;
    const std::string target = After(line, "-j ");
    r.drop = target == "DROP" || target == "REJECT";
    r.accept = target == "ACCEPT";
    if (Has(line, "--dports ")) {
        ReadPorts(After(line, "--dports "), r);
    } else if (Has(line, "--dport ")) {
        ReadPorts(After(line, "--dport "), r);
    }
    r.group = Has(line, kGroup) || Has(line, kAllMulticast);
    r.udp = Has(line, "-p udp");
    r.otherCriteria =
        Has(line, "-s ") || Has(line, "-d ") || Has(line, "-p ") || Has(line, "-i ") || Has(line, "-m ");
    return r;
}

// True when the rule drops what the devices send; `accepts` is set when it lets all of it in.
bool Drops(const RuleReading& r, bool& accepts) {
    // A rule accepts everything when it names every console port, or when it is a plain UDP rule
    // with no ports and no other criteria. accepts is only ever raised, so it accumulates over all
    // the rules of a listing.
    if (r.accept && ((r.portsSeen && r.allOurPorts) || (r.udp && !r.portsSeen && !r.otherCriteria))) {
        accepts = true;
    }
    if (!r.drop) {
        return false;
    }
    // A rule that lists ports drops the console's traffic when any of them overlaps. For example,
    // "udp dport 9786 drop" counts, while "udp dport 22 drop" does not.
    if (r.portsSeen) {
        return r.anyOurPort;
    }
    return r.group || (r.udp && !r.otherCriteria) || (!r.udp && !r.otherCriteria);
}

// A dropping rule gives FAIL whatever the policy. A drop policy gives WARN only when no rule
// accepted all the ports. Both cases share the same nft insert command as the fix.
CheckResult Verdict(const std::string& droppingRule, bool policyDrop, bool accepted) {
    const DoctorText fix{CPE_TR("let them in, for example: %1"),
                         {"sudo nft insert rule inet filter input udp dport 9785-9788 accept"}};
    if (!droppingRule.empty()) {
        return {CheckLevel::Fail,
                "firewall",
                {CPE_TR("a firewall rule drops the devices' traffic: %1"), {droppingRule}},
                fix};
    }
    if (policyDrop && !accepted) {
        return {CheckLevel::Warn,
                "firewall",
                {CPE_TR("the firewall drops incoming packets by default and no rule accepts UDP 9785-9788")},
                fix};
    }
    return {CheckLevel::Pass,
            "firewall",
            {CPE_TR("no firewall rule drops UDP 9785-9788 or the group 239.255.255.250")},
            {}};
}

// Strips only spaces and tabs; a line that is all blank becomes empty.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Lines outside an input-hooked chain are skipped. Only the first dropping line is kept for the
// message. policyDrop and accepted accumulate across all input chains of every table.
CheckResult CheckNft(const std::string& ruleset) {
    std::istringstream in(ruleset);
    std::string line;
    ChainState chain;
    bool policyDrop = false;
    bool accepted = false;
    std::string dropping;
    while (std::getline(in, line)) {
        line = Trim(line);
        // rfind with position 0 serves as a prefix test; a new table or chain ends the previous
        // chain's input state.
        if (line.rfind("table ", 0) == 0 || line.rfind("chain ", 0) == 0) {
            chain = {};
            continue;
        }
        // This is the chain's "type filter hook input ... policy ..." line; it carries no rule, so
        // it is not read as one.
        if (Has(line, "hook input")) {
            chain.input = true;
            chain.policyDrop = Has(line, "policy drop");
            policyDrop = policyDrop || chain.policyDrop;
            continue;
        }
        if (!chain.input || line.empty() || line == "}") {
            continue;
        }
        if (Drops(ReadNftRule(line), accepted) && dropping.empty()) {
            dropping = line;
        }
    }
    return Verdict(dropping, policyDrop, accepted);
}

// Only the exact line "-P INPUT DROP" and lines starting "-A INPUT " are read; rules in chains
// that INPUT jumps to are not followed.
CheckResult CheckIptables(const std::string& rules) {
    std::istringstream in(rules);
    std::string line;
    bool policyDrop = false;
    bool accepted = false;
    std::string dropping;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line == "-P INPUT DROP") {
            policyDrop = true;
        } else if (line.rfind("-A INPUT ", 0) == 0 && Drops(ReadIptablesRule(line), accepted) &&
                   dropping.empty()) {
            dropping = line;
        }
    }
    return Verdict(dropping, policyDrop, accepted);
}

} // namespace

// An nft listing wins even when an iptables listing is also present. When neither could be read, a
// missing tool gives PASS, while an installed but unreadable tool gives a WARN that suggests
// reading the rules as root.
CheckResult CheckFirewall(const FirewallListing& listing) {
    if (listing.nft) {
        return CheckNft(*listing.nft);
    }
    if (listing.iptables) {
        return CheckIptables(*listing.iptables);
    }
    if (!listing.toolFound) {
        return {CheckLevel::Pass, "firewall", {CPE_TR("no firewall tool (nft, iptables) is installed")}, {}};
    }
    return {CheckLevel::Warn,
            "firewall",
            {CPE_TR("the firewall rules cannot be read without root")},
            {CPE_TR("check them with: %1"), {"sudo nft list ruleset"}}};
}

} // namespace cpe::doctor
