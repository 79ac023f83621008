/*
 * Drives one lock-step download on its own port. Begin sends the OACK when options were
 * acknowledged, or else the first DATA block; the owning loop then calls OnReadable for each
 * datagram and OnTimer for the deadline. packet_ holds the last packet sent, so a time-out resends
 * it unchanged, and LoadNextBlock replaces it only after the matching ACK. Once finished_ is set,
 * readable and timer events are ignored. acked_ counts the file bytes the client has acknowledged,
 * and progress, done and error events report it.
 */
#include "Transfer.h"

#include "udp_socket.h"

#include <array>
#include <cerrno>
#include <sys/socket.h>

namespace cpe::fileserver {

namespace {
// An ACK or ERROR is small; a longer datagram is read cut, which is enough to judge it.
constexpr std::size_t kReplyBuffer = 1024;
} // namespace

Transfer::Transfer(Setup setup, const TransferLimits& limits, EventOutput& out)
    : socket_(std::move(setup.socket)), client_(setup.client), clientText_(EndpointText(setup.client)),
      file_(std::move(setup.file)), fileFd_(std::move(setup.fileFd)),
      source_(fileFd_.get(), setup.size, setup.mode), limits_(limits),
      interval_(setup.negotiation.options.timeoutSeconds > 0
                    ? std::chrono::seconds(setup.negotiation.options.timeoutSeconds)
                    : limits.retransmit),
      blockSize_(setup.negotiation.options.blockSize), out_(out) {
    if (!setup.negotiation.acknowledged.empty()) {
        packet_ = BuildOack(setup.negotiation.acknowledged);
    }
}

void Transfer::Begin(Clock::time_point now) {
    out_.Started(clientText_, file_, source_.Size());
    lastProgress_ = now;
    // With an OACK pending, block 1 waits for the client's ACK of block 0. If the first read
    // fails, Fail has already reported it, so nothing is sent.
    if (packet_.empty() && !LoadNextBlock()) {
        return;
    }
    Send(now);
}

bool Transfer::LoadNextBlock() {
    // Room for a full block first; the size is then cut to what the source filled.
    packet_.resize(kHeaderBytes + blockSize_);
    std::string why;
    const auto n = source_.Next(packet_.data() + kHeaderBytes, blockSize_, why);
    if (!n) {
        Fail(ErrorCode::kNotDefined, why, true);
        return false;
    }
    ++block_;
    // The counter is narrowed to 16 bits, so block 65536 goes out as 0.
    PutDataHeader(packet_.data(), static_cast<std::uint16_t>(block_));
    packet_.resize(kHeaderBytes + *n);
    // A short block ends the transfer: with 512-byte blocks, a 1024-byte octet file goes out as
    // 512, 512 and a final empty block.
    lastBlock_ = *n < blockSize_;
    // Remembered now, so that acked_ advances only when this block is acknowledged.
    takenInPacket_ = source_.Taken();
    return true;
}

void Transfer::Send(Clock::time_point now) {
    SendTo(socket_.get(), packet_, client_);
    deadline_ = now + interval_;
}

// One datagram per readiness: a lock-step client has one ACK in flight, so reading on until
// EAGAIN would cost a failed call per block, and the loop reports a port that has more again.
void Transfer::OnReadable(Clock::time_point now) {
    std::array<std::uint8_t, kReplyBuffer> buf{};
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        recvfrom(socket_.get(), buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    // The datagram is consumed even after the end, so it does not stay readable.
    if (n < 0 || finished_) {
        return; // nothing there (EAGAIN) or a transient error reported by the kernel
    }
    // A stranger gets an ERROR, but the transfer goes on.
    if (!SameEndpoint(from, client_)) {
        out_.Log("packet for " + clientText_ + "'s transfer from " + EndpointText(from) +
                 " refused: unknown transfer ID");
        SendTo(socket_.get(), BuildError(ErrorCode::kUnknownTransferId, "Unknown transfer ID"), from);
        return;
    }
    const Reply reply = ParseReply(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
    switch (reply.kind) {
    case Reply::Kind::kAck:
        OnAck(reply.block, now);
        break;
    case Reply::Kind::kError:
        // The client already ended the transfer, so no ERROR is sent back.
        Fail(static_cast<ErrorCode>(reply.errorCode), "client ended the transfer: " + reply.message, false);
        break;
    case Reply::Kind::kMalformed:
        Fail(ErrorCode::kIllegalOperation, "Illegal TFTP operation: " + reply.message, true);
        break;
    }
}

void Transfer::OnAck(std::uint16_t block, Clock::time_point now) {
    // Compared in 16 bits, to match the wrapped number in the header.
    if (block != static_cast<std::uint16_t>(block_)) {
        return; // a late duplicate: the packet in flight has its own time-out
    }
    retries_ = 0;
    acked_ = takenInPacket_;
    // block_ > 0 keeps the ACK of an OACK, which is block 0, from ending the transfer.
    if (block_ > 0 && lastBlock_) {
        finished_ = true;
        out_.Done(clientText_, file_, acked_, source_.Size());
        out_.Log("sent " + file_ + " to " + clientText_ + " (" + std::to_string(acked_) + " bytes)");
        return;
    }
    if (!LoadNextBlock()) {
        return;
    }
    Send(now);
    // The progress event is limited to one per progressInterval.
    ReportProgress(now, false);
}

void Transfer::OnTimer(Clock::time_point now) {
    if (finished_ || now < deadline_) {
        return;
    }
    // With maxRetries 5 a block goes out once and is resent five times; the deadline after the
    // fifth resend fails the transfer.
    if (retries_ >= limits_.maxRetries) {
        Fail(ErrorCode::kNotDefined, "Transfer timed out: no answer from the client", true);
        return;
    }
    ++retries_;
    Send(now);
}

void Transfer::Fail(ErrorCode code, const std::string& message, bool tellClient) {
    if (tellClient) {
        SendTo(socket_.get(), BuildError(code, message), client_);
    }
    finished_ = true;
    out_.Failed(clientText_, file_, static_cast<unsigned>(code), message, acked_, source_.Size());
    out_.Log("transfer of " + file_ + " to " + clientText_ + " failed: " + message);
}

void Transfer::ReportProgress(Clock::time_point now, bool force) {
    if (force || now - lastProgress_ >= limits_.progressInterval) {
        lastProgress_ = now;
        out_.Progress(clientText_, file_, acked_, source_.Size());
    }
}

} // namespace cpe::fileserver
