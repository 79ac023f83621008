#pragma once

#include "BlockSource.h"
#include "EventOutput.h"
#include "UniqueFd.h"
#include "tftp_options.h"

#include <chrono>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace cpe::fileserver {

struct TransferLimits {
    std::chrono::milliseconds retransmit{1000}; // unless the client asked for its own time-out
    int maxRetries = 5;                         // then the transfer gives up on a silent client
    std::chrono::milliseconds progressInterval{250};
};

// One read transfer on its own port, lock-step as TFTP is: the last packet sent (OACK or DATA)
// is kept and sent again only when its time-out passes, never on a duplicate ACK (which would
// double every later packet). Block numbers wrap from 65535 to 0 so any file size can be sent.
class Transfer {
public:
    using Clock = std::chrono::steady_clock;

    struct Setup {
        UniqueFd socket;
        sockaddr_in client{};
        std::string file;
        UniqueFd fileFd;
        std::uint64_t size = 0;
        TransferMode mode = TransferMode::kOctet;
        Negotiation negotiation;
    };

    Transfer(Setup setup, const TransferLimits& limits, EventOutput& out);

    void Begin(Clock::time_point now);
    void OnReadable(Clock::time_point now);
    void OnTimer(Clock::time_point now);

    bool Finished() const { return finished_; }
    Clock::time_point Deadline() const { return deadline_; }
    int Fd() const { return socket_.get(); }
    const sockaddr_in& Client() const { return client_; }

private:
    void OnAck(std::uint16_t block, Clock::time_point now);
    bool LoadNextBlock();
    void Send(Clock::time_point now);
    void Fail(ErrorCode code, const std::string& message, bool tellClient);
    void ReportProgress(Clock::time_point now, bool force);

    UniqueFd socket_;
    sockaddr_in client_;
    std::string clientText_;
    std::string file_;
    UniqueFd fileFd_;
    BlockSource source_;
    TransferLimits limits_;
    std::chrono::milliseconds interval_;
    std::size_t blockSize_;
    std::vector<std::uint8_t> packet_; // the last packet sent, kept for retransmission
    std::uint64_t block_ = 0;          // block in packet_ (0 while the OACK waits for ACK 0)
    bool lastBlock_ = false;
    std::uint64_t acked_ = 0;         // file bytes the client has acknowledged
    std::uint64_t takenInPacket_ = 0; // file bytes taken up to the block in packet_
    int retries_ = 0;
    Clock::time_point deadline_{};
    Clock::time_point lastProgress_{};
    bool finished_ = false;
    EventOutput& out_;
};

} // namespace cpe::fileserver
