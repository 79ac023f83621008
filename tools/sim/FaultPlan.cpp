/*
 * Parses the command-line fault settings, then draws each fault of a run from one seeded 64-bit
 * Mersenne Twister. Every probability, delay and corruption takes its numbers from that generator
 * in call order, so a run repeats only when the calls come in the same order with the same seed.
 * Each parser clears its output set first and reports the first bad item in `why`.
 */
#include "FaultPlan.h"

#include "link/message_types.h"

#include <sstream>

namespace cpe::sim {

bool ParseTypeList(const std::string& text, std::set<int>& out, std::string& why) {
    std::stringstream in(text);
    std::string item;
    out.clear();
    while (std::getline(in, item, ',')) {
        // The length cap keeps std::stoi far from overflow; an empty item, as in "2,,9", is
        // refused, while empty text yields an empty set.
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 2) {
            why = "not a message type: '" + item + "'";
            return false;
        }
        const int t = std::stoi(item);
        if (t < kFirstMessageType || t > kLastMessageType) {
            why = "message type out of range: " + item;
            return false;
        }
        out.insert(t);
    }
    return true;
}

bool ParseDeviceList(const std::string& text, std::size_t devices, std::set<std::size_t>& out,
                     std::string& why) {
    std::stringstream in(text);
    std::string item;
    out.clear();
    while (std::getline(in, item, ',')) {
        // Five digits at most keep std::stoul in range before the index is compared; a repeated
        // index collapses in the set.
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 5 ||
            std::stoul(item) >= devices) {
            why = "not a device index below " + std::to_string(devices) + ": '" + item + "'";
            return false;
        }
        out.insert(std::stoul(item));
    }
    return true;
}

bool ParseDelayRange(const std::string& text, double& lo, double& hi, std::string& why) {
    const std::size_t dash = text.find('-');
    const std::string a = text.substr(0, dash);
    // Without a dash the one number is both bounds, so "40" gives 40-40; "-40" or "40-" leaves one
    // side empty and is refused.
    const std::string b = dash == std::string::npos ? a : text.substr(dash + 1);
    auto number = [](const std::string& s, double& v) {
        if (s.empty() || s.size() > 7 || s.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        v = std::stod(s);
        return true;
    };
    if (!number(a, lo) || !number(b, hi) || hi < lo) {
        why = "expected milliseconds A-B with A <= B, got '" + text + "'";
        return false;
    }
    return true;
}

FaultPlan::FaultPlan(FaultOptions options, std::uint64_t seed)
    : opt_(std::move(options)), rng_(seed ^ 0xFA017ULL) {}

bool FaultPlan::Draw(double p) {
    // A zero probability returns before drawing, so a disabled fault leaves the generator's
    // sequence for the other faults unchanged.
    return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

double FaultPlan::Uniform(double lo, double hi) {
    return hi <= lo ? lo : std::uniform_real_distribution<double>(lo, hi)(rng_);
}

double FaultPlan::AnswerDelay() {
    return Scale(Uniform(opt_.delayMinMs, opt_.delayMaxMs) / 1000.0);
}

std::vector<std::uint8_t> FaultPlan::Corrupt(ConstBytes datagram, const char*& how) {
    std::vector<std::uint8_t> out(datagram.begin(), datagram.end());
    switch (rng_() % 4) {
    case 0:
        // Keeps 0 to kHeaderSize-1 bytes.
        out.resize(rng_() % kHeaderSize);
        how = "malformed: shorter than the header";
        break;
    case 1:
        if (out.size() > kHeaderSize + 1) {
            // This needs at least two payload bytes and removes at least one: a payload of 10
            // bytes keeps 0 to 9 of them.
            out.resize(kHeaderSize + rng_() % (out.size() - kHeaderSize));
            how = "malformed: payload cut short";
            break;
        }
        [[fallthrough]];
    case 2:
        out[0] = 0x19;
        out[1] = 0x88; // the magic in the wrong byte order
        how = "malformed: bad magic";
        break;
    default: {
        const std::size_t body = out.size() > kHeaderSize ? out.size() - kHeaderSize : 0;
        for (int i = 0; i < 4 && !out.empty(); ++i) {
            // Each flip lands in the payload when there is one and anywhere otherwise; an XOR with
            // 1..255 always changes the byte it hits.
            const std::size_t at = body != 0 ? kHeaderSize + rng_() % body : rng_() % out.size();
            out[at] ^= static_cast<std::uint8_t>(1 + rng_() % 255);
        }
        how = "malformed: payload bytes corrupted";
        break;
    }
    }
    return out;
}

} // namespace cpe::sim
