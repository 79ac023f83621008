/*
 * Exercises the doctor's port, adapter and firewall checks against real sockets and interfaces
 * inside a private network namespace. BindUdp holds a port the way another program would.
 * CheckPorts must pass when every port is free, fail for an exclusive holder, and warn for a
 * holder that shares the port through SO_REUSEADDR or while a console's single-instance lock is
 * held; it must also release whatever it probes. RunDoctor is driven with a stubbed command reader
 * in place of the firewall listing commands.
 */
#include "core/single_instance.h"
#include "doctor/Doctor.h"
#include "doctor/doctor_checks.h"
#include "link/message_types.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

// Runs in a private network namespace (scripts/netns-run): the ports and the adapters seen are
// the namespace's own.
namespace cpe::doctor {
namespace {

// Binds a UDP socket to the given port on every IPv4 address (addr is zeroed) and returns its
// descriptor, or returns -1 after closing the socket when bind fails; reuse sets SO_REUSEADDR
// first so the socket can share the port.
int BindUdp(std::uint16_t port, bool reuse) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (reuse) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(DoctorNetns, PortsFreeHeldByAProgramOrByAConsole) {
    EXPECT_EQ(CheckPorts().level, CheckLevel::Pass) << RenderLine(CheckPorts());
    EXPECT_EQ(CheckPorts().level, CheckLevel::Pass) << "the probe released every port";

    // Bound without SO_REUSEADDR, the heartbeat port cannot be shared, so the check fails and its
    // remedy names an ss filter on that port.
    int fd = BindUdp(kPortHeartbeat, false);
    ASSERT_GE(fd, 0);
    const CheckResult held = CheckPorts();
    ::close(fd);
    EXPECT_EQ(held.level, CheckLevel::Fail);
    EXPECT_EQ(RenderText(held.what), "UDP port 9787 is held by another program");
    EXPECT_NE(RenderText(held.fix).find("sport = :9787"), std::string::npos);

    // A holder that set SO_REUSEADDR, as the console and the simulator do, shares the port.
    fd = BindUdp(kPortDiscoverSend, true);
    ASSERT_GE(fd, 0);
    const CheckResult shared = CheckPorts();
    ::close(fd);
    EXPECT_EQ(shared.level, CheckLevel::Warn) << RenderLine(shared);
    EXPECT_NE(RenderText(shared.what).find("UDP port 9786 is shared with another program"), std::string::npos)
        << RenderLine(shared);
    EXPECT_EQ(CheckPorts().level, CheckLevel::Pass) << "the probes released the port";

    // With the console's lock held and no port bound, the check still warns, and it must neither
    // take nor release that lock.
    SingleInstanceLock console;
    ASSERT_TRUE(console.Acquire());
    const CheckResult running = CheckPorts();
    EXPECT_EQ(running.level, CheckLevel::Warn) << RenderLine(running);
    EXPECT_TRUE(console.held()) << "the probe left the console's lock alone";
}

TEST(DoctorNetns, ProbeNeverKeepsAConsoleFromStarting) {
    ASSERT_EQ(CheckPorts().level, CheckLevel::Pass);
    SingleInstanceLock console;
    EXPECT_TRUE(console.Acquire());
    // After the probes, a console can still take its lock and bind its receive port with
    // SO_REUSEADDR.
    const int fd = BindUdp(kPortDiscoverRecv, true);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST(DoctorNetns, LoopbackRunListsLoAndJudgesAnUnreadableFirewall) {
    DoctorOptions options;
    options.loopback = true;
    int reads = 0;
    // Counts the calls and returns no output, as if neither firewall command could be read; at
    // most two calls are expected.
    options.readCommand = [&reads](const std::vector<std::string>&) {
        ++reads;
        return std::optional<std::string>();
    };
    const auto results = RunDoctor(options);
    ASSERT_GE(results.size(), 6u);
    EXPECT_EQ(results[0].check, "adapters");
    EXPECT_EQ(RenderText(results[0].what), "adapter lo (Loopback (lo)): 127.0.0.1/255.0.0.0");
    EXPECT_EQ(results[1].check, "ports");
    EXPECT_EQ(results[1].level, CheckLevel::Pass);
    EXPECT_LE(reads, 2) << "nft, then iptables when nft gave nothing";
    EXPECT_EQ(results[4].check, "firewall");
    // If the reader was called and gave nothing, the firewall cannot be judged and the check
    // warns; if it was never called, the check passes.
    EXPECT_EQ(results[4].level, reads > 0 ? CheckLevel::Warn : CheckLevel::Pass) << RenderLine(results[4]);
    EXPECT_EQ(results.back().check, "rp_filter");
}

// A veth pair is Ethernet-type; it exists only in this namespace.
TEST(DoctorNetns, AdapterListingShowsTheNamespacesEthernetAdapter) {
    // Runs only where the namespace wrapper sets CPE_IN_NETNS=1, because it adds and removes real
    // interfaces.
    if (const char* in = std::getenv("CPE_IN_NETNS"); !in || std::string(in) != "1") {
        GTEST_SKIP() << "changes interfaces: only inside scripts/netns-run";
    }
    // A kernel without veth skips; once the pair exists, every further step must work.
    if (std::system("ip link add cpedoc0 type veth peer name cpedoc1 2>/dev/null") != 0) {
        GTEST_SKIP() << "no veth pair in this namespace";
    }
    ASSERT_EQ(std::system("ip addr add 10.77.0.2/24 dev cpedoc0 && ip link set cpedoc1 up && "
                          "ip link set cpedoc0 up"),
              0);
    DoctorOptions options;
    // An empty listing rather than a failed read, so the firewall check has rules to judge (none)
    // and passes.
    options.readCommand = [](const std::vector<std::string>&) { return std::optional<std::string>(""); };
    const auto results = RunDoctor(options);
    // The pair is deleted before the assertions, so a failing assertion cannot leave it behind.
    EXPECT_EQ(std::system("ip link del cpedoc0"), 0);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].level, CheckLevel::Pass);
    EXPECT_NE(RenderText(results[0].what).find("cpedoc0"), std::string::npos) << RenderLine(results[0]);
    EXPECT_NE(RenderText(results[0].what).find("10.77.0.2/255.255.255.0"), std::string::npos);
    const auto firewall =
        std::find_if(results.begin(), results.end(), [](auto& r) { return r.check == "firewall"; });
    ASSERT_NE(firewall, results.end());
    EXPECT_EQ(firewall->level, CheckLevel::Pass);
}

} // namespace
} // namespace cpe::doctor
