#pragma once

#include "doctor/doctor_check.h"
#include "link/local_adapter.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The single checks. Each takes what it judges as plain data, so tests give it both states; the
// probes that gather the data from the running system are in Doctor.cpp and ports_check.cpp.
namespace cpe::doctor {

inline constexpr const char* kRawFrameHelper = "cpe-rawframe";
inline constexpr const char* kFileServerProgram = "cpe-fileserver";
inline constexpr int kTftpPort = 69;

// One line per adapter the console would use, or a FAIL when there is none.
std::vector<CheckResult> CheckAdapters(const std::vector<LocalAdapter>& adapters, bool loopback);

// Binds each of the console's UDP ports inside the current network namespace and releases it at
// once; a console holding the instance lock gives a WARN, another program on a port a FAIL.
CheckResult CheckPorts();

// A program that does one privileged act, and whether it may.
struct PrivilegedProgram {
    std::filesystem::path path; // empty when it is not installed
    bool hasCapability = false; // its file capability (permitted and effective)
};
struct PrivilegeFacts {
    bool processRawCapability = false;  // this process (the user's session) holds CAP_NET_RAW
    bool processBindCapability = false; // ... CAP_NET_BIND_SERVICE
    int unprivilegedPortStart = 1024;   // net.ipv4.ip_unprivileged_port_start
    PrivilegedProgram rawHelper;
    PrivilegedProgram fileServer;
    std::filesystem::path libexecDir; // where a missing helper belongs
};
CheckResult CheckRawFramePrivilege(const PrivilegeFacts& facts);
CheckResult CheckFileServerPrivilege(const PrivilegeFacts& facts);

// The firewall as `nft list ruleset` or `iptables -S` prints it; nullopt when it could not be
// read (no tool, or not readable without root).
struct FirewallListing {
    std::optional<std::string> nft;
    std::optional<std::string> iptables;
    bool toolFound = true; // false: neither nft nor iptables is installed
};
CheckResult CheckFirewall(const FirewallListing& listing);

// Reverse-path filtering of every adapter, read from <procRoot>/sys/net/ipv4/conf.
CheckResult CheckReversePath(const std::vector<LocalAdapter>& adapters, bool loopback,
                             const std::filesystem::path& procRoot);

} // namespace cpe::doctor
