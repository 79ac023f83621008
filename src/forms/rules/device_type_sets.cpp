/*
 * Keeps the device type families as fixed arrays. TypeIn answers membership by a linear search.
 * Each family has an In...Set test and a span accessor over the same array, so the two views can
 * never disagree. A type may belong to several families, and callers combine the answers.
 */
#include "forms/rules/device_type_sets.h"

#include <algorithm>
#include <array>

namespace cpe {
namespace {

constexpr std::array kWirelessExtension = {14,  15,  18,  19,  20,  22,  23,  24,  25,  272,
                                           273, 274, 277, 278, 279, 280, 281, 282, 283, 285};
// The channel-plan family is the wireless-extension family plus types 13 and 271.
constexpr std::array kChannelPlan = {13,  14,  15,  18,  19,  20,  22,  23,  24,  25,  271,
                                     272, 273, 274, 277, 278, 279, 280, 281, 282, 283, 285};
constexpr std::array kVlanExtension = {10,  11,  14,  15,  18,  19,  20,  21,  23,  24,  25,  268, 269,
                                       270, 272, 273, 274, 277, 278, 279, 280, 282, 283, 284, 285};
// Every type in kMinimal is in kRestricted too. So a minimal type also loses the VLAN tab and the
// WEP and RADIUS modes.
constexpr std::array kRestricted = {12, 13, 22, 33, 81, 271, 281, 286, 287};
constexpr std::array kMinimal = {33, 81, 286, 287};
constexpr std::array kRestrictedSsid = {4, 17, 261, 276};
// The bridge WEP family is the wireless-extension family without types 22 and 281.
constexpr std::array kBridgeWep = {14,  15,  18,  19,  20,  23,  24,  25,  272,
                                   273, 274, 277, 278, 279, 280, 282, 283, 285};
constexpr std::array kBridgeBandwidth = {10, 12, 13, 22, 271, 281, 284};

} // namespace

bool TypeIn(std::span<const int> types, int apType) {
    // A linear scan, so an empty span matches no type.
    return std::find(types.begin(), types.end(), apType) != types.end();
}

std::span<const int> WirelessExtensionTypes() {
    return kWirelessExtension;
}
std::span<const int> ChannelPlanTypes() {
    return kChannelPlan;
}
std::span<const int> VlanExtensionTypes() {
    return kVlanExtension;
}
std::span<const int> RestrictedTypes() {
    return kRestricted;
}
std::span<const int> MinimalTypes() {
    return kMinimal;
}
std::span<const int> RestrictedSsidTypes() {
    return kRestrictedSsid;
}

std::span<const int> BridgeWepTypes() {
    return kBridgeWep;
}
std::span<const int> BridgeBandwidthTypes() {
    return kBridgeBandwidth;
}
bool InBridgeWepSet(int apType) {
    return TypeIn(kBridgeWep, apType);
}
bool InBridgeBandwidthSet(int apType) {
    return TypeIn(kBridgeBandwidth, apType);
}

bool InWirelessExtensionSet(int apType) {
    return TypeIn(kWirelessExtension, apType);
}
bool InChannelPlanSet(int apType) {
    return TypeIn(kChannelPlan, apType);
}
bool InVlanExtensionSet(int apType) {
    return TypeIn(kVlanExtension, apType);
}
bool InRestrictedSet(int apType) {
    return TypeIn(kRestricted, apType);
}
bool InMinimalSet(int apType) {
    return TypeIn(kMinimal, apType);
}
bool InRestrictedSsidSet(int apType) {
    return TypeIn(kRestrictedSsid, apType);
}

} // namespace cpe
