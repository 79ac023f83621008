/*
 * Finds the host's usable network adapters and the addresses through which they reach devices.
 * EnumerateSystemAdapters merges the per-address entries from getifaddrs into one LocalAdapter per
 * interface name. It keeps those that are Ethernet, up and carry IPv4, and only then asks ethtool
 * for the driver. BuildDiscoverTargets turns each adapter address into a directed broadcast, and
 * the subnet and broadcast helpers all work on host-order numbers from ParseIpv4.
 */
#include "link/local_adapter.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <linux/ethtool.h>
#include <linux/if_packet.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cpe {

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
    in_addr addr{};
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &addr) != 1) {
        return std::nullopt;
    }
    return ntohl(addr.s_addr);
}

namespace {

std::string Ipv4Text(const sockaddr* sa) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    return text;
}

// The driver behind the interface, asked of the kernel through ethtool: sysfs may be mounted for
// another network namespace, where the same name can be another interface.
std::string Description(const std::string& name) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return name;
    }
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    ifreq request{};
    // Copying at most IFNAMSIZ - 1 bytes keeps the last byte of the zeroed request as the
    // terminator.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    request.ifr_data = reinterpret_cast<char*>(&info);
    bool ok = ::ioctl(fd, SIOCETHTOOL, &request) == 0 && info.driver[0] != 0;
    ::close(fd);
    if (!ok) {
        return name;
    }
    // strnlen is used because the driver array may be full with no terminating zero.
    std::string driver(info.driver, strnlen(info.driver, sizeof info.driver));
    return driver + " (" + name + ")";
}

LocalAdapter* FindByName(std::vector<LocalAdapter>& list, const char* name) {
    for (auto& a : list) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

} // namespace

std::vector<LocalAdapter> EnumerateSystemAdapters() {
    std::vector<LocalAdapter> all;
    ifaddrs* head = nullptr;
    if (getifaddrs(&head) != 0) {
        return all;
    }
    for (ifaddrs* ifa = head; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || !(ifa->ifa_flags & IFF_UP)) {
            continue;
        }
        // getifaddrs gives one entry per address, so an interface with several addresses shows up
        // several times and is merged here by name.
        LocalAdapter* adapter = FindByName(all, ifa->ifa_name);
        if (!adapter) {
            all.push_back(LocalAdapter{});
            adapter = &all.back();
            adapter->name = ifa->ifa_name;
            adapter->ifindex = if_nametoindex(ifa->ifa_name);
        }
        if (ifa->ifa_addr->sa_family == AF_PACKET) {
            auto* ll = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
            // Only the AF_PACKET entry sets the kind, so an interface without one keeps 0 and is
            // dropped below. The MAC stays zero unless the hardware address is 6 bytes long.
            adapter->kind = ll->sll_hatype == ARPHRD_ETHER ? kAdapterKindEthernet : 0;
            if (ll->sll_halen == 6) {
                std::memcpy(adapter->mac.data(), ll->sll_addr, 6);
            }
        } else if (ifa->ifa_addr->sa_family == AF_INET && ifa->ifa_netmask &&
                   adapter->addresses.size() < kMaxAdapterAddresses) {
            // Entries without a netmask, and addresses past kMaxAdapterAddresses, are ignored.
            adapter->addresses.push_back({Ipv4Text(ifa->ifa_addr), Ipv4Text(ifa->ifa_netmask)});
        }
    }
    freeifaddrs(head);
    std::vector<LocalAdapter> out;
    for (auto& a : all) {
        if (a.kind == kAdapterKindEthernet && !a.addresses.empty()) {
            // The ethtool query runs once per kept adapter, after the list is freed; the names
            // were copied out of it already.
            a.description = Description(a.name);
            out.push_back(std::move(a));
        }
    }
    return out;
}

std::vector<LocalAdapter> LoopbackAdapters() {
    LocalAdapter lo;
    lo.kind = kAdapterKindEthernet;
    lo.name = "lo";
    lo.description = "Loopback (lo)";
    lo.ifindex = if_nametoindex("lo");
    lo.addresses.push_back({"127.0.0.1", "255.0.0.0"});
    return {lo};
}

std::vector<DiscoverTarget> BuildDiscoverTargets(const std::vector<LocalAdapter>& adapters) {
    std::vector<DiscoverTarget> out;
    for (const auto& a : adapters) {
        if (a.kind != kAdapterKindEthernet) {
            continue;
        }
        for (const auto& addr : a.addresses) {
            auto broadcast = addr.address.empty() ? std::nullopt : DirectedBroadcast(addr.address, addr.mask);
            if (!broadcast) {
                continue;
            }
            bool repeat = false;
            for (const auto& t : out) {
                repeat = repeat || (t.broadcast == *broadcast && t.mac == a.mac);
            }
            if (!repeat) {
                out.push_back({*broadcast, a.mac, a.name, addr.address, a.ifindex});
            }
        }
    }
    return out;
}

bool InSubnet(const std::string& address, const std::string& mask, const std::string& device) {
    auto a = ParseIpv4(address);
    auto m = ParseIpv4(mask);
    auto d = ParseIpv4(device);
    return a && m && d && InSubnet(*a, *m, *d);
}

bool InSubnet(std::uint32_t address, std::uint32_t mask, std::uint32_t device) {
    return address != 0 && mask != 0 && device != 0 && (address & mask) == (device & mask);
}

std::optional<std::string> DirectedBroadcast(const std::string& address, const std::string& mask) {
    auto a = ParseIpv4(address);
    auto m = ParseIpv4(mask);
    if (!a || !m || *a == 0 || *m == 0) {
        return std::nullopt;
    }
    in_addr b{htonl(*a | ~*m)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &b, text, sizeof text);
    return std::string(text);
}

} // namespace cpe
