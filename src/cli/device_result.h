#pragma once

#include "cli/RecordingLink.h"

#include <string>
#include <vector>

namespace cpe::cli {

// What a command did to one device: the requests, the answers and the verification.
struct DeviceResult {
    std::string mac;
    std::string ip;
    bool found = true;
    std::vector<SentRequest> sent;
    std::string answer; // "type N: code" per request, "none" when a request had no answer
    bool verified = false;
    std::string detail;
};

} // namespace cpe::cli
