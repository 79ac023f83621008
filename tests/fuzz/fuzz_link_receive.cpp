// Feeds a sequence of datagrams through the link's whole receive path, port by port (receive test,
// MAC filter, the port's handler), into a real store, with the heartbeat check, the
// retransmission pass and the status list's read of searched devices in between, as the
// threads would interleave them. Then reads back what the pages read.
//
// Input: steps of one operation byte and, for the three ports, a datagram (FuzzedDataProvider's
// length-prefixed strings). Operation byte: low 3 bits what to do, the rest the sender's address.
#include "link_harness.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <span>

namespace {

enum Step : std::uint8_t {
    kDiscover,
    kHeartbeat,
    kConfig,
    kHeartbeatCheck,
    kRetransmit,
    kFilter,
    kSearched,
    kSteps
};

constexpr std::uint16_t kPortOf[] = {cpe::kPortDiscoverRecv, cpe::kPortHeartbeat, cpe::kPortConfig};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cpe::fuzz::LinkHarness& harness = cpe::fuzz::Harness();
    FuzzedDataProvider in(data, size);
    {
        auto link = harness.NewLink();
        while (in.remaining_bytes() > 0) {
            const std::uint8_t op = in.ConsumeIntegral<std::uint8_t>();
            const unsigned sender = op >> 3;
            switch (op % kSteps) {
            case kDiscover:
            case kHeartbeat:
            case kConfig: {
                const std::string datagram = in.ConsumeRandomLengthString(cpe::kMaxDatagram + 8);
                link->ReceiveDatagram(
                    kPortOf[op % kSteps], cpe::fuzz::DeviceAddress(sender),
                    std::span(reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size()));
                break;
            }
            case kHeartbeatCheck:
                link->CheckManageApHeartbeat();
                break;
            case kRetransmit:
                link->RetransmissionPass();
                break;
            case kFilter: {
                cpe::MacBytes mac{};
                in.ConsumeData(mac.data(), mac.size());
                link->SetFilter((sender & 1) != 0, mac);
                break;
            }
            case kSearched: {
                std::vector<cpe::ap_info_stu> list;
                const std::string search = in.ConsumeRandomLengthString(40);
                link->GetSearchedApList(list, static_cast<int>(sender), search.empty() ? nullptr : &search);
                break;
            }
            default:
                break;
            }
        }
        link->PurgeStore();
    }
    cpe::fuzz::ReadBack(harness.store());
    harness.Clear();
    return 0;
}
