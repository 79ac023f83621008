#pragma once

#include "EventOutput.h"
#include "TransferLoop.h"
#include "UniqueFd.h"
#include "server_config.h"

#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace cpe::fileserver {

// The read-only TFTP server. The main thread watches the request port and the signals, checks
// each request, opens the file and the transfer's port, and hands the transfer to a transfer
// loop: an idle one, or a new one while there are fewer than kMaxLoops, else the least loaded.
// TFTP is lock-step, so a transfer's own work per packet is tiny (a copy from a read-ahead chunk
// and one sendto) and a slow or silent client owns only a time-out, never a thread. Most of the
// cost of a block is waking the other side; a loop that serves one client ping-pongs with it on
// one core, while a loop that serves several makes every wake-up cross cores, which halved the
// throughput of ten concurrent downloads in the benchmark. Loops are made on demand and kept.
// The number of transfers is capped, and with it sockets, open files and buffers.
class TftpServer {
public:
    enum class ListenResult { kListening, kNeedsPrivilege, kFailed };
    static constexpr std::size_t kMaxLoops = 16;

    TftpServer(ServerSettings settings, EventOutput& out);
    ~TftpServer();
    TftpServer(const TftpServer&) = delete;
    TftpServer& operator=(const TftpServer&) = delete;

    // Opens the served folder, the request port and the signal handle; `why` says what failed.
    // A folder that cannot be opened is a configuration fault (kFailed with badFolder set).
    ListenResult Listen(std::string& why, bool& badFolder);

    // Serves until SIGTERM or SIGINT; running transfers are ended with an error packet.
    void Run();

private:
    void OnRequests();
    void HandleRequest(std::span<const std::uint8_t> datagram, const sockaddr_in& from, in_addr local);
    void Refuse(const sockaddr_in& to, in_addr local, const Refusal& refusal, const std::string& what);
    bool ClaimClient(const sockaddr_in& client, std::string& busy);
    void ReleaseClient(const sockaddr_in& client);
    bool AddLoop(std::string& why);
    TransferLoop& ChooseLoop();
    void StopLoops();

    ServerSettings settings_;
    EventOutput& out_;
    UniqueFd root_;
    UniqueFd listen_;
    UniqueFd epoll_;
    UniqueFd signals_;
    std::vector<std::unique_ptr<TransferLoop>> loops_;
    std::vector<std::thread> threads_;
    std::mutex activeLock_;
    std::set<std::uint64_t> active_; // clients (address and port) with a running transfer
};

} // namespace cpe::fileserver
