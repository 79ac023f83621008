/*
 * Tests the raw discovery frame: its hex text round trip and IsRawDiscoverFrame, which accepts
 * only a frame laid out exactly as BuildRawDiscoverFrame makes it.
 */
#include "link/raw_frame_send.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

RawDiscoverFrame Frame() {
    RawDiscoverFrame frame{};
    EXPECT_TRUE(BuildRawDiscoverFrame(frame, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {0x02, 0, 0, 0, 0, 0x01},
                                      "10.0.0.5", "10.255.255.255"));
    return frame;
}

TEST(RawFrameHelper, HexRoundTripAndRefusedText) {
    const RawDiscoverFrame frame = Frame();
    const std::string hex = RawFrameToHex(frame);
    // 116 hex digits are 58 bytes, and the first MAC argument leads the frame.
    EXPECT_EQ(hex.size(), 116u);
    EXPECT_EQ(hex.substr(0, 12), "001a2b3c4d5e");
    ASSERT_TRUE(RawFrameFromHex(hex));
    EXPECT_EQ(*RawFrameFromHex(hex), frame);
    std::string upper = hex;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Decoding accepts upper-case digits too.
    EXPECT_EQ(RawFrameFromHex(upper), frame);
    // One byte short, one byte long, non-hex and empty text are each refused.
    for (const std::string& bad : {hex.substr(2), hex + "00", std::string(116, 'g'), std::string()}) {
        EXPECT_FALSE(RawFrameFromHex(bad)) << bad;
    }
}

// The helper sends only what the console would: any other byte anywhere is refused.
TEST(RawFrameHelper, OnlyAnExactDiscoverFrameIsAccepted) {
    const RawDiscoverFrame frame = Frame();
    EXPECT_TRUE(IsRawDiscoverFrame(frame));
    for (std::size_t offset = 0; offset < frame.size(); ++offset) {
        RawDiscoverFrame forged = frame;
        // Flipping the low bit of each byte in turn must make any non-address byte fail the check.
        forged[offset] ^= 0x01;
        const bool addressByte =
            offset < 12 || (offset >= raw_offset::kIpSource && offset < raw_offset::kUdp);
        if (addressByte) {
            continue; // another MAC or address gives another valid frame, but then its checksums no longer
                      // match
        }
        EXPECT_FALSE(IsRawDiscoverFrame(forged)) << "byte " << offset;
    }
    RawDiscoverFrame otherAddress = frame;
    // Changing an address without recomputing the checksums must be refused.
    otherAddress[raw_offset::kIpSource + 3] = 6;
    EXPECT_FALSE(IsRawDiscoverFrame(otherAddress)) << "checksums no longer match";
    EXPECT_FALSE(IsRawDiscoverFrame(RawDiscoverFrame{}));
}

} // namespace
} // namespace cpe
