/*
 * Runs the agent's HTTP endpoint on libmicrohttpd, and parses and prints its IPv4 listen address.
 * Start launches a daemon whose internal epoll thread calls AgentServerAccess::Answer for each
 * request, with this server as the callback context. Answer hands the method and path to
 * HandleAgentRequest over pages_, and Queue turns the AgentResponse into a library response. Stop
 * is also run by Start and the destructor, so one server holds at most one daemon.
 */
#include "agent/AgentServer.h"

#include "link/log.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <microhttpd.h>
#include <new>

namespace cpe::agent {
namespace {

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

} // namespace

std::optional<sockaddr_in> ParseListenAddress(std::string_view text, std::string& error) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        error = "\"" + std::string(text) + "\" is not ADDRESS:PORT";
        return std::nullopt;
    }
    const std::string host(text.substr(0, colon));
    const std::string_view portText = text.substr(colon + 1);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        error = "\"" + host + "\" is not an IPv4 address";
        return std::nullopt;
    }
    unsigned port = 0;
    // from_chars must consume the whole port text, so "80x" stops at 'x' and is refused, as is a
    // leading sign, since unsigned parsing takes none.
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || port > 65535) {
        error = "\"" + std::string(portText) + "\" is not a port (0 to 65535)";
        return std::nullopt;
    }
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

bool IsLoopbackAddress(const sockaddr_in& address) {
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

std::string AddressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// The library's callbacks, with access to the server.
struct AgentServerAccess {
    // The library calls this at least twice per request: first with *requestState null once the
    // headers are read, then again for any upload data and at the end. Setting the state to the
    // server marks the later calls.
    static MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* /*version*/, const char* /*uploadData*/, std::size_t* uploadSize,
                             void** requestState) {
        auto* server = static_cast<AgentServer*>(cls);
        if (*requestState == nullptr) {
            // The headers are in. A request with a body is refused at once: the agent takes none,
            // and the library closes the connection after the answer instead of reading it.
            *requestState = server;
            // Only a GET or HEAD that carries a body reaches the 413; other methods and paths get
            // the answer they would get without it.
            if (HasBody(connection)) {
                const std::string_view m = method ? method : "";
                if (m != "GET" && m != "HEAD") { // 404 or 405, as without the body
                    return Queue(connection, HandleAgentRequest(m, url ? url : "", server->pages_));
                }
                return Queue(connection, {413, kPlainText, "the agent takes no request body\n", false});
            }
            return MHD_YES; // answered on the next call, which keeps the connection alive
        }
        *uploadSize = 0;
        // Clearing *uploadSize tells the library that any upload data offered in this call was
        // consumed.
        return Queue(connection, HandleAgentRequest(method ? method : "", url ? url : "", server->pages_));
    }

    static bool HasBody(MHD_Connection* connection) {
        const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        const char* chunked =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
        // Any Transfer-Encoding header counts as a body, and so does any Content-Length whose text
        // is not exactly "0".
        return chunked != nullptr || (length != nullptr && std::string_view(length) != "0");
    }

    static MHD_Result Queue(MHD_Connection* connection, AgentResponse response) {
        // The body moves onto the heap so it outlives this call. Ownership passes to the response,
        // whose free callback deletes it, so the only delete here is for a response that could not
        // be created.
        auto* body = new (std::nothrow) std::string(std::move(response.body));
        if (body == nullptr) {
            return MHD_NO;
        }
        MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
            body->size(), body->data(), [](void* text) { delete static_cast<std::string*>(text); }, body);
        if (r == nullptr) {
            delete body;
            return MHD_NO;
        }
        // The library copies header values, so each temporary string may die right after its call.
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, std::string(response.contentType).c_str());
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        if (response.methodNotAllowed) {
            MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, std::string(kAllowedMethods).c_str());
        }
        // MHD_destroy_response drops only this code's reference; the queued response stays alive
        // in the library until it is sent.
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), r);
        MHD_destroy_response(r);
        return queued;
    }

    static void Log(void* /*cls*/, const char* format, va_list args) {
        char text[512];
        // Library messages longer than 511 bytes are cut; vsnprintf always terminates the buffer.
        std::vsnprintf(text, sizeof text, format, args);
        LOG_ERROR("http: %s", text);
    }
};

AgentServer::AgentServer(IAgentPages& pages, ServerLimits limits) : pages_(pages), limits_(limits) {}

AgentServer::~AgentServer() {
    Stop();
}

bool AgentServer::Start(const sockaddr_in& address, std::string& error) {
    // Stopping first lets Start be called again, for example to move the listener, without leaving
    // the earlier daemon running.
    Stop();
    // MHD_OPTION_SOCK_ADDR takes a non-const pointer, so the const address is copied.
    sockaddr_in bind = address;
    // limits_ supplies the total and per-address connection limits, the idle timeout in seconds
    // and the per-connection memory for the request line and headers; the external logger routes
    // library errors to Log.
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG, ntohs(address.sin_port), nullptr, nullptr,
        &AgentServerAccess::Answer, this, MHD_OPTION_EXTERNAL_LOGGER, &AgentServerAccess::Log, nullptr,
        MHD_OPTION_SOCK_ADDR, &bind, MHD_OPTION_CONNECTION_LIMIT, limits_.connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.perAddress, MHD_OPTION_CONNECTION_TIMEOUT,
        limits_.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.requestBytes,
        MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        error = "cannot listen on " + AddressText(address) + " (address in use or not local?)";
        return false;
    }
    return true;
}

void AgentServer::Stop() {
    if (daemon_ != nullptr) {
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }
}

// When port 0 was requested, the library reports the port it was given. The result is 0 when no
// daemon runs or the query fails.
std::uint16_t AgentServer::port() const {
    if (daemon_ == nullptr) {
        return 0;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

} // namespace cpe::agent
