// Feeds arbitrary datagrams to the file server's request and reply parsers and, for requests
// that parse, to the name check and the option negotiation, as the request port does.
#include "request_name.h"
#include "tftp_options.h"
#include "tftp_packet.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cpe::fileserver;
    const std::span<const std::uint8_t> datagram(data, size);
    volatile std::size_t sink = 0;
    const Reply reply = ParseReply(datagram);
    sink = sink + reply.message.size();
    const RequestParse parsed = ParseRequest(datagram);
    if (parsed.kind != RequestParse::Kind::kRead) {
        return 0;
    }
    if (parsed.request.file.empty() || parsed.request.options.size() > kMaxOptions) {
        __builtin_trap(); // the parser promised neither
    }
    const auto refusal = CheckRequestName(parsed.request.file);
    sink = sink + (refusal ? refusal->message.size() : 0);
    const std::uint64_t fileSize = size > 0 ? data[0] * 100003ULL : 0;
    const Negotiation n = NegotiateOptions(parsed.request.options, parsed.request.mode, fileSize);
    if (!n.refusal && (n.options.blockSize < kMinBlockSize || n.options.blockSize > kMaxBlockSize)) {
        __builtin_trap();
    }
    sink = sink + BuildOack(n.acknowledged).size();
    return 0;
}
