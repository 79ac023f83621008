/*
 * Runs the main thread of the server. Listen must succeed before Run, because it opens the served
 * folder, the request socket, a signalfd and the epoll set, and it starts the first TransferLoop
 * thread. Run waits on the request port and the signals. For each request the client is claimed in
 * active_, the file is opened beneath root_, options are negotiated and a fresh UDP port is
 * opened, and the resulting Transfer goes to the least loaded loop. Loops call ReleaseClient from
 * their own threads, so active_ is guarded by activeLock_. Refusals are answered with an ERROR
 * packet from the request socket.
 */
#include "TftpServer.h"

#include "request_name.h"
#include "udp_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>

namespace cpe::fileserver {

namespace {

constexpr int kMaxEvents = 64;
// Caps the datagrams taken per wake-up, so a flood of requests cannot keep Run away from the
// signal handle or the output flush.
constexpr int kRequestsPerWake = 32;
// Poll interval used while transfers run or output is held back; an idle server waits kIdleWaitMs
// instead.
constexpr int kOutputRetryMs = 50;
constexpr int kIdleWaitMs = 1000;
// Large enough to see that a request is longer than a request may be.
constexpr std::size_t kRequestBuffer = 2 * kMaxRequestBytes;
constexpr std::uint16_t kPrivilegedPortLimit = 1024;

// Level-triggered read interest; the fd is stored in the event data so Run can tell the handles
// apart.
bool Watch(int epoll, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev) == 0;
}

} // namespace

TftpServer::TftpServer(ServerSettings settings, EventOutput& out)
    : settings_(std::move(settings)), out_(out) {}

TftpServer::ListenResult TftpServer::Listen(std::string& why, bool& badFolder) {
    badFolder = false;
    // O_PATH keeps a handle for resolving names beneath the folder; it is opened first so a bad
    // folder is reported before any port is bound.
    root_.Reset(::open(settings_.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root_.valid()) {
        why = "cannot open the folder to serve " + settings_.directory.string() + ": " + std::strerror(errno);
        badFolder = true;
        return ListenResult::kFailed;
    }
    in_addr address{};
    inet_pton(AF_INET, settings_.address.c_str(), &address);
    int err = 0;
    listen_ = OpenUdp(address, settings_.port, err);
    if (!listen_.valid()) {
        const std::string where = settings_.address + ":" + std::to_string(settings_.port);
        // EACCES on a port below 1024 is told apart, so the caller can ask for privilege instead
        // of treating it as a plain failure.
        if (err == EACCES && settings_.port < kPrivilegedPortLimit) {
            why = "binding UDP " + where + " needs the privilege to use ports below 1024";
            return ListenResult::kNeedsPrivilege;
        }
        why = "cannot listen on UDP " + where + ": " + std::strerror(err);
        return ListenResult::kFailed;
    }
    const int on = 1;
    // Makes the kernel report each request's destination address, which OnRequests reads to choose
    // the local address for replies.
    setsockopt(listen_.get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);

    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    // The signals must be blocked before signalfd is created, else SIGTERM or SIGINT would run
    // their default action instead of waking epoll. SIGPIPE is ignored so that a closed output
    // pipe gives a write error instead of ending the process.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    signals_.Reset(signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC));
    epoll_.Reset(epoll_create1(EPOLL_CLOEXEC));
    if (!signals_.valid() || !epoll_.valid() || !Watch(epoll_.get(), listen_.get()) ||
        !Watch(epoll_.get(), signals_.get())) {
        why = std::string("cannot set up the event loop: ") + std::strerror(errno);
        return ListenResult::kFailed;
    }
    // At least one loop exists before Run starts, which HandleRequest's choice of loop relies on.
    if (!AddLoop(why)) {
        return ListenResult::kFailed;
    }
    out_.Log("serving " + settings_.directory.string() + " on UDP " + settings_.address + ":" +
             std::to_string(settings_.port));
    return ListenResult::kListening;
}

TftpServer::~TftpServer() {
    StopLoops();
}

void TftpServer::Run() {
    std::array<epoll_event, kMaxEvents> events{};
    bool stop = false;
    while (!stop) {
        // Lines the loops could not write to a full pipe wait here; while transfers run the
        // pipe is retried often, so their last lines reach the reader soon after it reads again.
        const bool pending = out_.Flush();
        bool busy = pending;
        {
            const std::lock_guard<std::mutex> lock(activeLock_);
            busy = busy || !active_.empty();
        }
        const int n =
            epoll_wait(epoll_.get(), events.data(), kMaxEvents, busy ? kOutputRetryMs : kIdleWaitMs);
        for (int i = 0; i < n; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            if (fd == listen_.get()) {
                OnRequests();
            } else if (fd == signals_.get()) {
                // The signal is not read from the handle; the loop just ends.
                stop = true;
            }
        }
    }
    // StopLoops runs here and again from the destructor; the second call finds empty vectors and
    // does nothing.
    StopLoops();
    out_.Log("stopped");
    out_.Flush();
}

bool TftpServer::AddLoop(std::string& why) {
    // The callback lets a loop free its client's slot in active_ from the loop's own thread.
    auto loop = std::make_unique<TransferLoop>(out_, [this](const sockaddr_in& c) { ReleaseClient(c); });
    if (!loop->Open(why)) {
        return false;
    }
    // The thread gets a raw pointer while loops_ keeps ownership; StopLoops joins every thread
    // before clearing loops_.
    threads_.emplace_back([l = loop.get()] { l->Run(); });
    loops_.push_back(std::move(loop));
    return true;
}

TransferLoop& TftpServer::ChooseLoop() {
    // Takes the least loaded loop, but adds a new one when even that loop has load and fewer than
    // kMaxLoops exist; if AddLoop fails, the least loaded loop is used.
    auto least = std::min_element(loops_.begin(), loops_.end(),
                                  [](const auto& a, const auto& b) { return a->Load() < b->Load(); });
    std::string why;
    if ((*least)->Load() > 0 && loops_.size() < kMaxLoops && AddLoop(why)) {
        return *loops_.back();
    }
    return **least;
}

void TftpServer::StopLoops() {
    // All loops are told to stop before any join, so they wind down in parallel.
    for (auto& loop : loops_) {
        loop->Stop();
    }
    for (auto& t : threads_) {
        t.join();
    }
    threads_.clear();
    loops_.clear();
}

namespace {
std::uint64_t ClientKey(const sockaddr_in& client) {
    // Puts the 32-bit address above the 16-bit port, both in network order, so each address and
    // port pair maps to its own key.
    return static_cast<std::uint64_t>(client.sin_addr.s_addr) << 16 | client.sin_port;
}
} // namespace

bool TftpServer::ClaimClient(const sockaddr_in& client, std::string& busy) {
    const std::lock_guard<std::mutex> lock(activeLock_);
    if (active_.count(ClientKey(client)) != 0) {
        return false; // the client repeated its request; the running transfer answers it
    }
    // The cap counts transfers across all loops. On refusal a non-empty busy asks the caller to
    // send an ERROR, while an empty one means drop silently.
    if (active_.size() >= settings_.maxTransfers) {
        busy = "Server busy: too many transfers, try again later";
        return false;
    }
    active_.insert(ClientKey(client));
    return true;
}

void TftpServer::ReleaseClient(const sockaddr_in& client) {
    const std::lock_guard<std::mutex> lock(activeLock_);
    active_.erase(ClientKey(client));
}

void TftpServer::OnRequests() {
    std::array<std::uint8_t, kRequestBuffer> buf{};
    std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    // msg is rebuilt on each pass because recvmsg updates msg_namelen, msg_controllen and
    // msg_flags.
    for (int i = 0; i < kRequestsPerWake; ++i) {
        sockaddr_in from{};
        iovec iov{buf.data(), buf.size()};
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control.data();
        msg.msg_controllen = control.size();
        const ssize_t n = recvmsg(listen_.get(), &msg, 0);
        if (n < 0) {
            // The batch ends at the first failed receive.
            return;
        }
        in_addr local{};
        // The configured address is kept when no IP_PKTINFO arrives with the datagram.
        inet_pton(AF_INET, settings_.address.c_str(), &local);
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                local = info.ipi_spec_dst; // a unicast address of ours even for a broadcast request
            }
        }
        // A cut datagram counts as the longest one, so it is refused as over-long.
        const std::size_t size = (msg.msg_flags & MSG_TRUNC) ? buf.size() : static_cast<std::size_t>(n);
        HandleRequest(std::span<const std::uint8_t>(buf.data(), size), from, local);
    }
}

void TftpServer::HandleRequest(std::span<const std::uint8_t> datagram, const sockaddr_in& from,
                               in_addr local) {
    RequestParse parsed = ParseRequest(datagram);
    // Unusable packets are only logged; no error goes back.
    if (parsed.kind == RequestParse::Kind::kIgnore) {
        out_.Log("request port: " + parsed.why + " (from " + EndpointText(from) + ")");
        return;
    }
    if (parsed.kind == RequestParse::Kind::kRefuse) {
        Refuse(from, local, parsed.refusal, "request");
        return;
    }
    ReadRequest& rrq = parsed.request;
    const std::string what = "request for " + rrq.file;
    std::string busy;
    if (!ClaimClient(from, busy)) {
        if (!busy.empty()) {
            Refuse(from, local, {ErrorCode::kNotDefined, busy}, what);
        }
        return;
    }
    // The file is opened relative to root_, and options are negotiated only after it opened,
    // because negotiation needs its size.
    OpenedFile opened = OpenBeneath(root_.get(), rrq.file);
    std::optional<Refusal> refusal = opened.refusal;
    Negotiation negotiation;
    if (!refusal) {
        negotiation = NegotiateOptions(rrq.options, rrq.mode, opened.size);
        refusal = negotiation.refusal;
    }
    int err = 0;
    UniqueFd socket;
    if (!refusal) {
        // Port 0 on the request's local address gives the transfer a new port of its own, sending
        // from the address the client contacted.
        socket = OpenUdp(local, 0, err);
        if (!socket.valid()) {
            refusal = Refusal{ErrorCode::kNotDefined,
                              std::string("Server cannot open a port: ") + std::strerror(err)};
        }
    }
    if (refusal) {
        // The claim is released before refusing, so a later retry from the same address and port
        // can start.
        ReleaseClient(from);
        Refuse(from, local, *refusal, what);
        return;
    }
    // The socket and file descriptor are moved into the Transfer, which owns them from here on.
    Transfer::Setup setup{std::move(socket),     from, rrq.file, std::move(opened.fd), opened.size, rrq.mode,
                          std::move(negotiation)};
    // On a tie, min_element picks the first of the equally loaded loops.
    TransferLoop& loop = **std::min_element(
        loops_.begin(), loops_.end(), [](const auto& a, const auto& b) { return a->Load() < b->Load(); });
    loop.Add(std::make_unique<Transfer>(std::move(setup), settings_.limits, out_));
}

void TftpServer::Refuse(const sockaddr_in& to, in_addr local, const Refusal& refusal,
                        const std::string& what) {
    out_.Log(what + " from " + EndpointText(to) + " refused: error " +
             std::to_string(static_cast<unsigned>(refusal.code)) + " " + refusal.message);
    const std::vector<std::uint8_t> packet = BuildError(refusal.code, refusal.message);
    // Answer from the address the request came to, as the client expects on a multi-homed host.
    iovec iov{const_cast<std::uint8_t*>(packet.data()), packet.size()};
    std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    msghdr msg{};
    msg.msg_name = const_cast<sockaddr_in*>(&to);
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Without a known local address the control data is left out, and the kernel picks the source
    // address.
    if (local.s_addr != INADDR_ANY) {
        msg.msg_control = control.data();
        msg.msg_controllen = control.size();
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst = local;
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
    }
    // The refusal is sent once and never retried.
    sendmsg(listen_.get(), &msg, 0);
}

} // namespace cpe::fileserver
