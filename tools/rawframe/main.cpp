#include "link/raw_frame_send.h"

#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <string>

// cpe-rawframe DEVICE FRAME_HEX: sends one MAC-scan discovery frame through a capture device.
// It is the one program that holds CAP_NET_RAW (a file capability set at install), so it takes
// nothing from the environment and refuses every frame that is not exactly a discovery frame.
int main(int argc, char** argv) {
    using namespace cpe;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DEVICE FRAME_HEX (a %zu-byte discovery frame)\n", kRawFrameHelperName,
                     kRawDiscoverFrameSize);
        return kRawUsage;
    }
    const std::string device = argv[1];
    if (device.empty() || device.size() >= IF_NAMESIZE || device.find('/') != std::string::npos) {
        std::fprintf(stderr, "%s: \"%s\" is not an interface name\n", kRawFrameHelperName, argv[1]);
        return kRawUsage;
    }
    const auto frame = RawFrameFromHex(argv[2]);
    if (!frame || !IsRawDiscoverFrame(*frame)) {
        std::fprintf(stderr, "%s: refused: the bytes are not a discovery frame\n", kRawFrameHelperName);
        return kRawUsage;
    }
    std::string error;
    bool denied = false;
    if (!SendRawFrame(device, *frame, &error, &denied)) {
        std::fprintf(stderr, "%s: %s\n", kRawFrameHelperName, error.c_str());
        return denied ? kRawDenied : kRawSendFailed;
    }
    return kRawSent;
}
