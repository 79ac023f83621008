/*
 * Tests three system checks with made-up inputs: the adapter listing, the reverse-path filter read
 * from a fake proc tree, and the privileges of the raw-frame helper and the file server. The
 * ReversePath fixture writes rp_filter values where CheckReversePath is told to look, and
 * PrivilegeFacts values are built up one fact at a time.
 */
#include "doctor/doctor_checks.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace cpe::doctor {
namespace {

namespace fs = std::filesystem;

LocalAdapter Adapter(const std::string& name, const std::string& address) {
    LocalAdapter a;
    a.kind = kAdapterKindEthernet;
    a.name = name;
    a.description = name + " driver";
    a.addresses.push_back({address, "255.255.255.0"});
    return a;
}

TEST(AdapterCheck, OneLinePerAdapterWithItsAddresses) {
    LocalAdapter two = Adapter("eth1", "10.0.0.5");
    two.addresses.push_back({"192.168.1.10", "255.255.255.0"});
    // There is one result per adapter, and each address is shown as address/mask, joined by a
    // comma and a space.
    const auto results = CheckAdapters({Adapter("eth0", "172.16.0.2"), two}, false);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].level, CheckLevel::Pass);
    EXPECT_EQ(RenderText(results[1].what),
              "adapter eth1 (eth1 driver): 10.0.0.5/255.255.255.0, 192.168.1.10/255.255.255.0");
}

TEST(AdapterCheck, NoAdapterFailsWithAFix) {
    for (bool loopback : {false, true}) {
        // No adapter fails whether or not loopback mode is on, and the result always carries a
        // remedy.
        const auto results = CheckAdapters({}, loopback);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].level, CheckLevel::Fail);
        EXPECT_FALSE(results[0].fix.empty());
    }
}

class ReversePath : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake proc root is named by process id; CheckReversePath reads
        // sys/net/ipv4/conf/<iface>/rp_filter below the root it is given.
        proc_ = fs::temp_directory_path() / ("cpe_doctor_proc_" + std::to_string(::getpid()));
        fs::remove_all(proc_);
    }
    void TearDown() override { fs::remove_all(proc_); }
    // Writes one rp_filter value followed by a newline, creating the interface folder first.
    void Set(const std::string& iface, int value) {
        const fs::path dir = proc_ / "sys/net/ipv4/conf" / iface;
        fs::create_directories(dir);
        std::ofstream(dir / "rp_filter") << value << "\n";
    }
    fs::path proc_;
};

TEST_F(ReversePath, StrictFilteringOnAnAdapterWarnsWithTheSysctlFix) {
    struct Case {
        int all, eth0;
        CheckLevel level;
    };
    // The larger of "all" and the adapter's value applies: 1 warns, while 0 and 2 pass. For
    // example, all=2, eth0=1 gives 2 and passes, but all=1, eth0=0 gives 1 and warns.
    const Case cases[] = {
        {0, 0, CheckLevel::Pass}, {0, 2, CheckLevel::Pass},
        {2, 1, CheckLevel::Pass}, // the larger value applies
        {0, 1, CheckLevel::Warn}, {1, 0, CheckLevel::Warn},
    };
    for (const auto& c : cases) {
        Set("all", c.all);
        Set("eth0", c.eth0);
        const CheckResult result = CheckReversePath({Adapter("eth0", "10.0.0.5")}, false, proc_);
        EXPECT_EQ(result.level, c.level) << "all=" << c.all << " eth0=" << c.eth0;
        if (c.level == CheckLevel::Warn) {
            // The remedy sets the adapter's own key to 2, not the "all" key.
            EXPECT_NE(RenderText(result.fix).find("net.ipv4.conf.eth0.rp_filter=2"), std::string::npos);
        }
    }
}

TEST_F(ReversePath, LoopbackModeAndUnreadableValuesPass) {
    Set("all", 1);
    // Loopback mode passes even with strict filtering, and a proc tree that cannot be read also
    // passes.
    EXPECT_EQ(CheckReversePath({Adapter("eth0", "10.0.0.5")}, true, proc_).level, CheckLevel::Pass);
    EXPECT_EQ(CheckReversePath({Adapter("eth0", "10.0.0.5")}, false, proc_ / "missing").level,
              CheckLevel::Pass);
}

TEST(PrivilegeCheck, RawFrameAndFileServerInEveryState) {
    struct Case {
        const char* name;
        PrivilegeFacts facts;
        CheckLevel raw;
        CheckLevel server;
        const char* fixMentions; // in the failing line's fix
    };
    // Each copy adds facts to none: first the installed helper paths, then either capabilities on
    // those files, the process's own capabilities, or unprivileged ports starting at 0.
    PrivilegeFacts none;
    none.libexecDir = "/usr/libexec/korva-cpe-assistant";
    PrivilegeFacts installedBare = none;
    installedBare.rawHelper.path = "/usr/libexec/korva-cpe-assistant/cpe-rawframe";
    installedBare.fileServer.path = "/usr/libexec/korva-cpe-assistant/cpe-fileserver";
    PrivilegeFacts granted = installedBare;
    granted.rawHelper.hasCapability = true;
    granted.fileServer.hasCapability = true;
    PrivilegeFacts root = installedBare;
    root.processRawCapability = true;
    root.processBindCapability = true;
    PrivilegeFacts lowPorts = installedBare;
    lowPorts.unprivilegedPortStart = 0;
    // With nothing installed, the raw check fails and the server check only warns. Installed
    // without capabilities, both fail with setcap remedies. File or process capabilities pass
    // both. Opening low ports to everyone passes the server but not the raw-frame helper.
    const Case cases[] = {
        {"nothing installed", none, CheckLevel::Fail, CheckLevel::Warn, "cmake --install"},
        {"installed without capabilities", installedBare, CheckLevel::Fail, CheckLevel::Fail,
         "sudo setcap cap_net_raw+ep /usr/libexec/korva-cpe-assistant/cpe-rawframe"},
        {"capabilities granted at install", granted, CheckLevel::Pass, CheckLevel::Pass, ""},
        {"process holds both", root, CheckLevel::Pass, CheckLevel::Pass, ""},
        {"low ports open to all", lowPorts, CheckLevel::Fail, CheckLevel::Pass, "cap_net_raw"},
    };
    for (const auto& c : cases) {
        const CheckResult raw = CheckRawFramePrivilege(c.facts);
        const CheckResult server = CheckFileServerPrivilege(c.facts);
        EXPECT_EQ(raw.level, c.raw) << c.name << ": " << RenderLine(raw);
        EXPECT_EQ(server.level, c.server) << c.name << ": " << RenderLine(server);
        if (c.raw == CheckLevel::Fail) {
            EXPECT_NE(RenderText(raw.fix).find(c.fixMentions), std::string::npos)
                << c.name << ": " << RenderLine(raw);
        }
    }
    // The file server's remedy is compared exactly: setcap with the bind capability on its
    // installed path.
    EXPECT_EQ(RenderText(CheckFileServerPrivilege(installedBare).fix),
              "run: sudo setcap cap_net_bind_service+ep /usr/libexec/korva-cpe-assistant/cpe-fileserver");
}

} // namespace
} // namespace cpe::doctor
