#pragma once

#include <string>
#include <string_view>

// The agent's HTTP requests as they reach our code, whatever the server library: a method and a
// path (the query already split off). Read-only: nothing here sends anything to a device.
namespace cpe::agent {

// What the three pages show; the agent's service implements it over the engine.
class IAgentPages {
public:
    virtual ~IAgentPages() = default;
    virtual std::string Metrics() = 0; // the exposition text
    virtual std::string Devices() = 0; // the JSON array of cpe-cli list --format json
    virtual bool Healthy() = 0;        // the link runs
};

struct AgentResponse {
    int status = 200;
    std::string_view contentType;
    std::string body;
    bool methodNotAllowed = false; // 405: the Allow header names GET and HEAD
};

inline constexpr std::string_view kAllowedMethods = "GET, HEAD";

// GET or HEAD of /metrics, /devices or /healthz; any other path is 404, any other method on one
// of them 405.
AgentResponse HandleAgentRequest(std::string_view method, std::string_view path, IAgentPages& pages);

} // namespace cpe::agent
