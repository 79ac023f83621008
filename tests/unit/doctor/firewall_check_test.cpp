/*
 * Tests CheckFirewall on nft and iptables listings of input rules; a FirewallListing holds the nft
 * text, the iptables text and a flag for a listing that could not be read. A drop or reject that
 * covers one of the ports, the multicast group or all traffic fails. A drop policy warns unless an
 * accept covers all of 9785-9788. Rules on the output hook or chain are not judged, and every
 * non-passing result must carry a remedy.
 */
#include "doctor/doctor_checks.h"

#include <gtest/gtest.h>

namespace cpe::doctor {
namespace {

// Builds an nft listing with the given input policy and rules. The output chain always drops 9786,
// so the accepting cases pass only if output rules are left unjudged.
std::string Nft(const std::string& policy, const std::string& rules) {
    return "table inet filter {\n\tchain input {\n\t\ttype filter hook input priority filter; policy " +
           policy + ";\n" + rules +
           "\t}\n\tchain output {\n\t\ttype filter hook output priority filter; policy accept;\n"
           "\t\tudp dport 9786 drop\n\t}\n}\n";
}

struct FirewallCase {
    const char* name;
    FirewallListing listing;
    CheckLevel level;
};

TEST(FirewallCheck, JudgesRulesOfTheInputHook) {
    const FirewallCase cases[] = {
        {"empty ruleset", {std::string(), {}}, CheckLevel::Pass},
        {"accepting input, drop only on output", {Nft("accept", ""), {}}, CheckLevel::Pass},
        {"drop of one of the ports", {Nft("accept", "\t\tudp dport 9787 drop\n"), {}}, CheckLevel::Fail},
        {"reject of a range over the ports",
         {Nft("accept", "\t\tudp dport 9000-9800 reject\n"), {}},
         CheckLevel::Fail},
        {"drop of a set holding a port",
         {Nft("accept", "\t\tudp dport { 53, 9788 } counter drop\n"), {}},
         CheckLevel::Fail},
        {"drop of other ports",
         {Nft("accept", "\t\tudp dport { 53, 9000-9784 } drop\n"), {}},
         CheckLevel::Pass},
        {"drop of the multicast group",
         {Nft("accept", "\t\tip daddr 239.255.255.250 drop\n"), {}},
         CheckLevel::Fail},
        {"drop of everything", {Nft("accept", "\t\tcounter drop\n"), {}}, CheckLevel::Fail},
        {"drop of one source", {Nft("accept", "\t\tip saddr 10.1.1.1 drop\n"), {}}, CheckLevel::Pass},
        {"policy drop, ports accepted",
         {Nft("drop", "\t\tudp dport 9785-9788 accept\n"), {}},
         CheckLevel::Pass},
        {"policy drop, only some ports accepted",
         {Nft("drop", "\t\tudp dport { 9785, 9787 } accept\n"), {}},
         CheckLevel::Warn},
        {"policy drop, only established accepted",
         {Nft("drop", "\t\tct state established,related accept\n\t\ttcp dport 22 accept\n"), {}},
         CheckLevel::Warn},
        {"iptables drop of the ports",
         {{},
          std::string("-P INPUT ACCEPT\n-A INPUT -p udp -m multiport --dports "
                      "9785:9788 -j DROP\n")},
         CheckLevel::Fail},
        {"iptables policy drop with accept",
         {{}, std::string("-P INPUT DROP\n-A INPUT -p udp -m udp --dport 9785:9788 -j ACCEPT\n")},
         CheckLevel::Pass},
        {"iptables policy drop alone",
         {{}, std::string("-P INPUT DROP\n-P OUTPUT ACCEPT\n")},
         CheckLevel::Warn},
        {"iptables drop elsewhere",
         {{}, std::string("-A OUTPUT -p udp --dport 9786 -j DROP\n")},
         CheckLevel::Pass},
        {"nothing readable", {{}, {}, true}, CheckLevel::Warn},
        {"no firewall tool at all", {{}, {}, false}, CheckLevel::Pass},
    };
    for (const auto& c : cases) {
        const CheckResult result = CheckFirewall(c.listing);
        EXPECT_EQ(result.level, c.level) << c.name << ": " << RenderLine(result);
        // A remedy is present exactly when the level is not Pass.
        EXPECT_EQ(result.fix.empty(), c.level == CheckLevel::Pass) << c.name;
    }
}

TEST(FirewallCheck, FailureQuotesTheRule) {
    const CheckResult result = CheckFirewall({Nft("accept", "\t\tudp dport 9787 drop\n"), {}});
    // The failing rule's own text is quoted in the message.
    EXPECT_NE(RenderText(result.what).find("udp dport 9787 drop"), std::string::npos)
        << RenderText(result.what);
}

} // namespace
} // namespace cpe::doctor
