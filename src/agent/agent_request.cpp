/*
 * Maps a method and a path to an AgentResponse. The path picks one of three pages and the method
 * must be GET or HEAD; only then is IAgentPages asked for content, so a refused request never
 * builds a snapshot.
 */
#include "agent/agent_request.h"

#include "agent/exposition.h"

namespace cpe::agent {
namespace {

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";
constexpr std::string_view kJson = "application/json";

enum class Page { Metrics, Devices, Health, None };

// Paths must match exactly: "/metrics/" and "/Metrics" both give Page::None.
Page PageOf(std::string_view path) {
    if (path == "/metrics") {
        return Page::Metrics;
    }
    if (path == "/devices") {
        return Page::Devices;
    }
    return path == "/healthz" ? Page::Health : Page::None;
}

} // namespace

AgentResponse HandleAgentRequest(std::string_view method, std::string_view path, IAgentPages& pages) {
    // The path is checked before the method, so a POST to an unknown path gets 404, not 405.
    const Page page = PageOf(path);
    if (page == Page::None) {
        return {404, kPlainText, "not found: the agent serves /metrics, /devices and /healthz\n", false};
    }
    if (method != "GET" && method != "HEAD") {
        return {405, kPlainText, "method not allowed: the agent is read-only (GET, HEAD)\n", true};
    }
    switch (page) {
    case Page::Metrics:
        return {200, kExpositionContentType, pages.Metrics(), false};
    case Page::Devices:
        return {200, kJson, pages.Devices(), false};
    case Page::Health:
        if (pages.Healthy()) {
            return {200, kPlainText, "ok\n", false};
        }
        return {503, kPlainText, "the link is not running\n", false};
    case Page::None:
        break;
    }
    return {404, kPlainText, "not found\n", false};
}

} // namespace cpe::agent
