/*
 * Renders a FleetSnapshot as Prometheus text. It writes per-device series, device counts by state,
 * the link's per-type request counters, its heartbeat and datagram counters and store write
 * failures, then the agent's start time and build. All groups write through one ExpositionWriter
 * into a single string reserved up front, and every family name gets kMetricPrefix. Device texts
 * are converted from the console code page to UTF-8 before they become label values.
 */
#include "agent/fleet_metrics.h"

#include "agent/exposition.h"
#include "core/CodePage.h"
#include "store/vocabulary.h"

#include <array>

namespace cpe::agent {
namespace {

// Bytes a device's four series take, about: enough to render without growing the text.
constexpr std::size_t kBytesPerDevice = 480;

struct DeviceTexts {
    std::string name, ssid, version;
};

// The version keeps only its first line; with no line feed, find gives npos and substr keeps the
// whole text.
DeviceTexts TextsOf(const ap_info_stu& r) {
    const CodePage& codePage = ConsoleCodePage();
    std::string version = codePage.ToUtf8(r.version());
    version = version.substr(0, version.find('\n')); // as the lists show it
    return {codePage.ToUtf8(r.ap_name()), codePage.ToUtf8(r.ssid()), std::move(version)};
}

// Each family is written whole before the next, one sample per device, so a device's series are
// spread over four blocks. Only status may skip a device: a searched device or an empty status
// text writes none.
void DeviceSeries(ExpositionWriter& w, const std::vector<FleetDevice>& devices) {
    w.Family("up", MetricType::Gauge,
             "1 while the device reports and heartbeats, 0 once it missed two checks.");
    for (const FleetDevice& d : devices) {
        w.Sample("up", {{"mac", d.record.mac()}}, std::uint64_t{d.up ? 1u : 0u});
    }
    w.Family("uptime_seconds", MetricType::Gauge, "Seconds since the device started, as it last said.");
    for (const FleetDevice& d : devices) {
        w.Sample("uptime_seconds", {{"mac", d.record.mac()}}, std::uint64_t{d.record.up_time()});
    }
    w.Family("info", MetricType::Gauge, "The device's identity and radio settings; always 1.");
    for (const FleetDevice& d : devices) {
        const ap_info_stu& r = d.record;
        const DeviceTexts texts = TextsOf(r);
        // Labels hold views, so the texts they point into are kept in named locals across the
        // Sample call. A searched device has no reported security setting and gets an empty
        // security label.
        const std::string ip = r.ip();
        const std::string model = GetApTypeName(r.ap_type());
        const std::string channel = ChannelEnglish(r.channel());
        w.Sample("info",
                 {{"mac", r.mac()},
                  {"ip", ip},
                  {"name", texts.name},
                  {"model", model},
                  {"version", texts.version},
                  {"work_mode", WorkModeEnglish(r.work_mode())},
                  {"ssid", texts.ssid},
                  {"channel", channel},
                  {"security", d.reported ? SecureModeEnglish(r.secure_mode()) : ""}},
                 std::uint64_t{1});
    }
    w.Family("status", MetricType::Gauge, "The device's status as the console's lists show it; always 1.");
    for (const FleetDevice& d : devices) {
        const char* status = ApStatusEnglish(d.record.ap_status());
        if (d.reported && *status != '\0') {
            w.Sample("status", {{"mac", d.record.mac()}, {"status", status}}, std::uint64_t{1});
        }
    }
}

void FleetSeries(ExpositionWriter& w, const std::vector<FleetDevice>& devices) {
    std::uint64_t up = 0, down = 0, searched = 0;
    // Each device counts once: reported and up, reported and not up, or not reported. Devices that
    // are reported-up, reported-down and searched give 1, 1 and 1, and all three samples are
    // written even at 0.
    for (const FleetDevice& d : devices) {
        (d.reported ? (d.up ? up : down) : searched) += 1;
    }
    w.Family(
        "devices", MetricType::Gauge,
        "Devices known on the segment: up, down (missing heartbeats), searched (answered, not reported).");
    w.Sample("devices", {{"state", "up"}}, up);
    w.Sample("devices", {{"state", "down"}}, down);
    w.Sample("devices", {{"state", "searched"}}, searched);
}

// Per message type, the requests kept for retransmission. The report request (type 2) is the one
// an agent sends; others appear once some were sent.
void RequestSeries(ExpositionWriter& w, const RequestTallies& tallies) {
    // field is a pointer to member, so one loop writes all four counter families from the same
    // tallies.
    struct Counter {
        const char* name;
        const char* help;
        std::uint64_t RequestTally::*field;
    };
    static constexpr std::array<Counter, 4> kCounters = {{
        {"requests_sent_total", "Requests sent to devices (first sends), by message type.",
         &RequestTally::sent},
        {"requests_retransmitted_total", "Requests sent again for want of an answer, by message type.",
         &RequestTally::resent},
        {"requests_answered_total", "Requests the device answered, by message type.",
         &RequestTally::answered},
        {"requests_given_up_total", "Requests given up with no retry left, by message type.",
         &RequestTally::givenUp},
    }};
    for (const Counter& counter : kCounters) {
        w.Family(counter.name, MetricType::Counter, counter.help);
        for (std::size_t type = kFirstMessageType; type < tallies.size(); ++type) {
            const RequestTally& t = tallies[type];
            // The test looks at all four tallies, so a type appears in every family or in none. A
            // type with all zeros is written only if it is KORVA_APConfigGetRequest, so that
            // type's series exist from the start.
            const bool any = t.sent + t.resent + t.answered + t.givenUp > 0;
            if (any || type == KORVA_APConfigGetRequest) {
                const std::string label = std::to_string(type);
                w.Sample(counter.name, {{"msg_type", label}}, t.*(counter.field));
            }
        }
    }
}

void LinkSeries(ExpositionWriter& w, const AcTransmitManage::Counters& c, std::uint64_t storeFailures) {
    w.Family("heartbeats_received_total", MetricType::Counter, "Heartbeats that passed the receive test.");
    w.Sample("heartbeats_received_total", {}, c.heartbeats);
    w.Family("heartbeats_acknowledged_total", MetricType::Counter,
             "Heartbeats of managed devices acknowledged.");
    w.Sample("heartbeats_acknowledged_total", {}, c.acknowledged);
    w.Family("datagrams_dropped_total", MetricType::Counter,
             "Datagrams dropped by receive port: malformed (length or magic) or the queue full.");
    // malformed and dropped are indexed like kReceivePorts, which gives two samples per port.
    for (std::size_t q = 0; q < std::size(AcTransmitManage::kReceivePorts); ++q) {
        const std::string port = std::to_string(AcTransmitManage::kReceivePorts[q]);
        w.Sample("datagrams_dropped_total", {{"port", port}, {"reason", "malformed"}}, c.malformed[q]);
        w.Sample("datagrams_dropped_total", {{"port", port}, {"reason", "queue_full"}}, c.dropped[q]);
    }
    w.Family("store_write_failures_total", MetricType::Counter, "Writes to the device database that failed.");
    w.Sample("store_write_failures_total", {}, storeFailures);
}

} // namespace

std::string RenderFleetMetrics(const FleetSnapshot& snapshot, const AgentInfo& agent) {
    std::string out;
    // The reserve is 4096 bytes plus kBytesPerDevice per device, so 100 devices reserve 4096 +
    // 48000 = 52096 bytes.
    out.reserve(4096 + snapshot.devices.size() * kBytesPerDevice);
    ExpositionWriter w(out, kMetricPrefix);
    DeviceSeries(w, snapshot.devices);
    FleetSeries(w, snapshot.devices);
    RequestSeries(w, snapshot.requests);
    LinkSeries(w, snapshot.link, snapshot.storeWriteFailures);
    w.Family("agent_start_time_seconds", MetricType::Gauge,
             "When the agent started, in seconds since the epoch.");
    // startTime is a double, so it goes through the double Sample overload.
    w.Sample("agent_start_time_seconds", {}, agent.startTime);
    w.Family("build_info", MetricType::Gauge, "The agent's build; always 1.");
    w.Sample("build_info", {{"version", agent.version}}, std::uint64_t{1});
    return out;
}

} // namespace cpe::agent
