#pragma once

#include "EventOutput.h"
#include "Transfer.h"
#include "UniqueFd.h"
#include "server_config.h"

#include <map>
#include <memory>
#include <netinet/in.h>
#include <span>
#include <string>

namespace cpe::fileserver {

// The read-only TFTP server: one thread, one epoll loop over the request port, every transfer's
// own port and the signals. TFTP is lock-step, so a transfer's work per packet is tiny (one
// pread of a block from the page cache and one sendto) and a single thread keeps many clients
// busy; a slow or silent client only owns a time-out, never the thread. The number of transfers
// is capped, and with it sockets, open files and block buffers.
class TftpServer {
public:
    enum class ListenResult { kListening, kNeedsPrivilege, kFailed };

    TftpServer(ServerSettings settings, EventOutput& out);

    // Opens the served folder, the request port and the signal handle; `why` says what failed.
    // A folder that cannot be opened is a configuration fault (kFailed with badFolder set).
    ListenResult Listen(std::string& why, bool& badFolder);

    // Serves until SIGTERM or SIGINT; running transfers are ended with an error packet.
    void Run();

private:
    void OnRequests(Transfer::Clock::time_point now);
    void HandleRequest(std::span<const std::uint8_t> datagram, const sockaddr_in& from, in_addr local,
                       Transfer::Clock::time_point now);
    void Refuse(const sockaddr_in& to, in_addr local, const Refusal& refusal, const std::string& what);
    void StartTransfer(Transfer::Setup setup, Transfer::Clock::time_point now);
    int WaitMillis(Transfer::Clock::time_point now, bool outputPending) const;
    void Sweep(Transfer::Clock::time_point now);
    void StopAll();

    ServerSettings settings_;
    EventOutput& out_;
    UniqueFd root_;
    UniqueFd listen_;
    UniqueFd epoll_;
    UniqueFd signals_;
    std::map<int, std::unique_ptr<Transfer>> transfers_; // by socket
};

} // namespace cpe::fileserver
