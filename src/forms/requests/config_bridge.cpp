#include "forms/requests/config_bridge.h"

#include "core/CodePage.h"
#include "link/text_rules.h" // TextToSend

#include <algorithm>
#include <string>

namespace cpe {
namespace {

namespace b = bridge_offset;

void SsidToSend(BridgePayload& payload) {
    const std::size_t length = std::min<std::size_t>(payload[b::kSsidLength], b::kSsidWidth);
    const std::string typed(reinterpret_cast<const char*>(&payload[b::kSsid]), length);
    std::string sent = TextToSend(typed);
    // The security page refuses names over 32 UTF-8 bytes; a console code page that still grows
    // one past the field is cut after a whole character instead of overrunning the length byte.
    if (sent.size() > b::kSsidWidth) {
        sent.resize(b::kSsidWidth);
        sent.resize(CompleteUtf8Prefix(sent));
    }
    std::fill_n(&payload[b::kSsid], b::kSsidWidth, std::uint8_t{0});
    std::copy(sent.begin(), sent.end(), &payload[b::kSsid]);
    payload[b::kSsidLength] = static_cast<std::uint8_t>(sent.size());
}

} // namespace

BridgePayload BuildBridgePayload(const BridgeSecurityBlock& security, const IpPayload& ip) {
    BridgePayload payload{};
    std::copy(security.begin(), security.end(), payload.begin());
    std::copy(ip.begin(), ip.end(), payload.begin() + b::kIpBlock);
    SsidToSend(payload);
    return payload;
}

} // namespace cpe
