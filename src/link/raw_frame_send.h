#pragma once

#include "link/raw_frame.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Putting the MAC scan's frame on the wire. Sending a raw frame needs CAP_NET_RAW, which the
// console never holds; the small helper cpe-rawframe holds it as a file capability and sends
// nothing but a discovery frame, so the privilege cannot be used for anything else.
namespace cpe {

inline constexpr const char* kRawFrameHelperName = "cpe-rawframe";

// Sends the frame once through the capture device; false with the reason in *error.
// *denied tells that the reason is a missing privilege.
bool SendRawFrame(const std::string& device, const RawDiscoverFrame& frame, std::string* error, bool* denied);

// True when the bytes are exactly a discovery frame as BuildRawDiscoverFrame makes it (so the
// helper refuses any other frame).
bool IsRawDiscoverFrame(const RawDiscoverFrame& frame);

std::string RawFrameToHex(const RawDiscoverFrame& frame);
std::optional<RawDiscoverFrame> RawFrameFromHex(std::string_view hex);

// True when this process may send raw frames itself (CAP_NET_RAW in its effective set).
bool HoldsRawPrivilege();

// Exit codes of the helper.
enum RawHelperExit : int { kRawSent = 0, kRawSendFailed = 1, kRawUsage = 2, kRawDenied = 3 };

// Runs the helper for one frame and waits for it (bounded); false with the reason in *error.
bool RunRawFrameHelper(const std::filesystem::path& helper, const std::string& device,
                       const RawDiscoverFrame& frame, std::string* error,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3));

} // namespace cpe
