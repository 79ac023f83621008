/*
 * Reads control commands from a non-blocking file descriptor, splits the bytes into lines and
 * applies each line to the fleet. OnReadable drains the descriptor, keeps any unterminated tail in
 * rest_ for the next call and hands each complete line to Execute. Execute checks the word count
 * and the device index before it calls the fleet. Refusals are only logged, and dump is the only
 * command that writes to the replies stream.
 */
#include "SimControl.h"

#include "sim_log.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace cpe::sim {
namespace {

// A line longer than this is not a command; it is dropped rather than held.
constexpr std::size_t kMaxLine = 4096;

// Splits on any run of whitespace, so extra spaces or tabs between words do not matter.
std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(std::move(w));
    }
    return words;
}

} // namespace

SimControl::~SimControl() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool SimControl::Open(const std::string& path, std::string& why) {
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        why = "cannot open the control file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void SimControl::OnReadable() {
    char buf[4096];
    for (;;) {
        // The descriptor is non-blocking, so this loop ends when read reports no more data instead
        // of waiting for it.
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        rest_.append(buf, static_cast<std::size_t>(n));
    }
    for (auto nl = rest_.find('\n'); nl != std::string::npos; nl = rest_.find('\n')) {
        const std::string line = rest_.substr(0, nl);
        rest_.erase(0, nl + 1);
        std::string why;
        if (!Execute(line, why)) {
            SimLog("control: \"%s\" refused: %s", line.c_str(), why.c_str());
        }
    }
    // This runs after the complete lines are taken, so only an unterminated tail longer than the
    // limit is dropped.
    if (rest_.size() > kMaxLine) {
        SimLog("control: a line of more than %zu bytes dropped", kMaxLine);
        rest_.clear();
    }
}

bool SimControl::DeviceIndex(std::string_view text, std::size_t& index, std::string& why) const {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    // Parsing as unsigned refuses a sign, and the whole word must be consumed: "-1", "3x" and an
    // index equal to the fleet size are all refused.
    if (ec != std::errc() || end != text.data() + text.size() || index >= fleet_.Devices().size()) {
        why = "no device " + std::string(text);
        return false;
    }
    return true;
}

bool SimControl::Execute(std::string_view line, std::string& why) {
    const std::vector<std::string> w = Words(line);
    // A blank line is accepted and does nothing.
    if (w.empty()) {
        return true;
    }
    std::size_t i = 0;
    // The word count must match exactly; "restart 3 now" falls through to "unknown command".
    if (w[0] == "silence" && w.size() == 3) {
        double seconds = 0;
        const auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), seconds);
        // The device is checked before the seconds, so a line with both wrong reports the device.
        if (!DeviceIndex(w[1], i, why)) {
            return false;
        }
        if (ec != std::errc() || end != w[2].data() + w[2].size() || seconds < 0) {
            why = "not a number of seconds: " + w[2];
            return false;
        }
        fleet_.Silence(i, seconds);
        return true;
    }
    if (w[0] == "restart" && w.size() == 2) {
        if (!DeviceIndex(w[1], i, why)) {
            return false;
        }
        fleet_.Restart(i);
        return true;
    }
    if (w[0] == "move" && w.size() == 3) {
        Ipv4 addr = 0;
        if (!DeviceIndex(w[1], i, why)) {
            return false;
        }
        if (!ParseIp(w[2], addr)) {
            why = "not an address: " + w[2];
            return false;
        }
        fleet_.Move(i, addr);
        return true;
    }
    if (w[0] == "dump" && w.size() == 2) {
        // The dump goes to a side file that is then renamed, so a reader of PATH sees either the
        // previous dump or the complete new one; the inner scope closes the stream before the
        // rename.
        const std::string tmp = w[1] + ".part";
        {
            std::ofstream out(tmp);
            out << fleet_.Truth().dump() << "\n";
            if (!out) {
                why = "cannot write " + tmp;
                return false;
            }
        }
        if (std::rename(tmp.c_str(), w[1].c_str()) != 0) {
            why = "cannot rename " + tmp + ": " + std::strerror(errno);
            return false;
        }
        // std::endl flushes, so a script waiting on the replies stream sees the line at once.
        replies_ << "dumped " << w[1] << std::endl;
        return true;
    }
    why = "unknown command";
    return false;
}

} // namespace cpe::sim
