/*
 * Sends the MAC scan's discovery frame through libpcap, either directly or by spawning the helper
 * with the device name and the frame as a hex string. RawFrameToHex and RawFrameFromHex carry the
 * frame across that process boundary. IsRawDiscoverFrame accepts a frame only when rebuilding it
 * from its own addresses reproduces it byte for byte. HoldsRawPrivilege reads this process's
 * effective capability set to tell whether the direct path can work.
 */
#include "link/raw_frame_send.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <pcap/pcap.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

// Passed to posix_spawn, so the helper inherits this process's environment.
extern char** environ;

namespace cpe {
namespace {

constexpr int kSnapLength = 65536;
constexpr int kReadTimeoutMs = 1000;

// Turns four bytes at `offset` into dotted IPv4 text for feeding back into BuildRawDiscoverFrame.
std::string DottedAt(const RawDiscoverFrame& frame, std::size_t offset) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, frame.data() + offset, text, sizeof text);
    return text;
}

MacBytes MacAt(const RawDiscoverFrame& frame, std::size_t offset) {
    MacBytes mac{};
    std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(offset), mac.size(), mac.begin());
    return mac;
}

// Accepts either letter case; any other character gives -1, which makes the parser reject the
// whole string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool SendRawFrame(const std::string& device, const RawDiscoverFrame& frame, std::string* error,
                  bool* denied) {
    // *denied is set false up front, so it ends true only when activation fails with
    // PCAP_ERROR_PERM_DENIED; both out-pointers must be non-null.
    char buffer[PCAP_ERRBUF_SIZE] = {};
    *denied = false;
    pcap_t* handle = pcap_create(device.c_str(), buffer);
    if (!handle) {
        *error = buffer;
        return false;
    }
    // These pcap_set_* calls must come before pcap_activate, which only accepts them on a handle
    // that is not yet active.
    pcap_set_snaplen(handle, kSnapLength);
    pcap_set_promisc(handle, 0);
    pcap_set_timeout(handle, kReadTimeoutMs);
    const int activated = pcap_activate(handle);
    // Only negative results are errors; a positive warning from activation still leads on to the
    // send.
    if (activated < 0) {
        *denied = activated == PCAP_ERROR_PERM_DENIED;
        *error = pcap_geterr(handle);
        pcap_close(handle);
        return false;
    }
    pcap_setnonblock(handle, 1, buffer);
    const int rc = pcap_sendpacket(handle, frame.data(), static_cast<int>(frame.size()));
    if (rc == -1) {
        *error = pcap_geterr(handle);
    }
    pcap_close(handle);
    return rc != -1;
}

bool IsRawDiscoverFrame(const RawDiscoverFrame& frame) {
    RawDiscoverFrame rebuilt{};
    // Any address BuildRawDiscoverFrame refuses, or any byte that differs from the rebuilt frame,
    // gives false.
    return BuildRawDiscoverFrame(rebuilt, MacAt(frame, raw_offset::kEthDest),
                                 MacAt(frame, raw_offset::kEthSource), DottedAt(frame, raw_offset::kIpSource),
                                 DottedAt(frame, raw_offset::kIpDest)) &&
           rebuilt == frame;
}

std::string RawFrameToHex(const RawDiscoverFrame& frame) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : frame) {
        // High nibble first, lower-case: byte 0x3C gives "3c", so the text is twice the frame's
        // length.
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

std::optional<RawDiscoverFrame> RawFrameFromHex(std::string_view hex) {
    RawDiscoverFrame frame{};
    // Only the exact length is accepted, so a short or long string never yields a partly filled
    // frame.
    if (hex.size() != frame.size() * 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        frame[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return frame;
}

bool RunRawFrameHelper(const std::filesystem::path& helper, const std::string& device,
                       const RawDiscoverFrame& frame, std::string* error, std::chrono::milliseconds timeout) {
    const std::string program = helper.string();
    const std::string hex = RawFrameToHex(frame);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(device.c_str()),
                    const_cast<char*>(hex.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc); the path
    // is used as given, with no PATH search.
    if (const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ); rc != 0) {
        *error = program + ": " + std::strerror(rc);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        // waitpid returns 0 while the child still runs, and EINTR just polls again.
        if (done < 0 && errno != EINTR) {
            *error = program + ": " + std::strerror(errno);
            return false;
        }
        // On timeout the child is killed and then reaped with a blocking wait, so no zombie is
        // left.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            *error = program + " did not finish";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal counts as exit -1 and gets the generic failure text.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    switch (code) {
    case kRawSent:
        return true;
    case kRawDenied:
        *error = program + " lacks CAP_NET_RAW; run: sudo setcap cap_net_raw+ep " + program;
        return false;
    default:
        *error = program + " could not send on " + device + " (exit " + std::to_string(code) + ")";
        return false;
    }
}

bool HoldsRawPrivilege() {
    constexpr unsigned kCapNetRaw = 13;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches only a line starting with "CapEff:"; the rest of it is the effective set as a
        // hex bitmask, and bit 13 is CAP_NET_RAW.
        if (line.rfind("CapEff:", 0) == 0) {
            std::uint64_t effective = 0;
            std::istringstream(line.substr(7)) >> std::hex >> effective;
            return (effective >> kCapNetRaw) & 1U;
        }
    }
    // No CapEff line, or an unreadable file, counts as no privilege.
    return false;
}

} // namespace cpe
