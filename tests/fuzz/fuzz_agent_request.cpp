// The agent's request handling with what the HTTP library hands over (any method, any path,
// bytes included), and the exposition text with device texts of any bytes: the answer is always
// one of the agent's statuses, refused requests read nothing, and every label value comes out
// escaped and as well-formed UTF-8, so a scraper never rejects the page.
// Input: method, '\n', path, '\n', then the text that becomes the device's label values.
#include "agent/agent_request.h"
#include "agent/exposition.h"
#include "agent/fleet_metrics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

struct Pages : cpe::agent::IAgentPages {
    int reads = 0;
    std::string Metrics() override { return ++reads, "korva_cpe_up 1\n"; }
    std::string Devices() override { return ++reads, "[]\n"; }
    bool Healthy() override { return true; }
};

// Strict UTF-8 (RFC 3629), written again here so the check does not trust the code it checks.
bool WellFormed(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80                 ? 1
                        : c >= 0xC2 && c <= 0xDF ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n;
    }
    return true;
}

// The label value between its quotes: no raw line feed, every quote and backslash escaped.
bool Escaped(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\n' || value[i] == '"') {
            return false;
        }
        if (value[i] == '\\') {
            if (i + 1 >= value.size() ||
                (value[i + 1] != '\\' && value[i + 1] != '"' && value[i + 1] != 'n')) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    const std::string_view method = input.substr(0, first);
    const std::string_view rest =
        first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
    const std::size_t second = rest.find('\n');
    const std::string_view path = rest.substr(0, second);
    const std::string_view text =
        second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);

    Pages pages;
    const cpe::agent::AgentResponse r = cpe::agent::HandleAgentRequest(method, path, pages);
    const bool known = path == "/metrics" || path == "/devices" || path == "/healthz";
    const bool readable = method == "GET" || method == "HEAD";
    const int expected = !known ? 404 : !readable ? 405 : 200;
    if (r.status != expected || r.methodNotAllowed != (expected == 405) ||
        (expected != 200 && pages.reads != 0) || r.contentType.empty()) {
        std::abort();
    }

    std::string out;
    cpe::agent::AppendLabelValue(out, text);
    if (!WellFormed(out) || !Escaped(out)) {
        std::abort();
    }
    cpe::agent::FleetSnapshot snapshot;
    cpe::agent::FleetDevice device;
    device.record.set_ap_name(text);
    device.record.set_ssid(text.substr(std::min<std::size_t>(text.size(), 7)));
    device.record.set_version(text.substr(std::min<std::size_t>(text.size(), 13)));
    snapshot.devices.push_back(device);
    const std::string page = cpe::agent::RenderFleetMetrics(snapshot, {std::string(text.substr(0, 40)), 0});
    if (!WellFormed(page)) {
        std::abort();
    }
    return 0;
}
