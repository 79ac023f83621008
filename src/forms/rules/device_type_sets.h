#pragma once

#include <initializer_list>
#include <span>

// The device type families that decide what the configuration pages offer and how large the
// requests are. Each family is listed once here; the tabs, the bridge wizard and the command line
// ask these functions instead of keeping their own lists.
namespace cpe {

// Types whose wireless request carries the 16-byte extension (344 bytes) and that show "DFS".
bool InWirelessExtensionSet(int apType);
// 5 GHz types that take their channels from the channel-plan rows instead of the country lists.
bool InChannelPlanSet(int apType);
// Types whose VLAN request carries the 16-byte extension (26 bytes instead of 10).
bool InVlanExtensionSet(int apType);
// Types without the VLAN tab and without the WEP and RADIUS security modes.
bool InRestrictedSet(int apType);
// Types without the reboot tab, with the smaller key range and the fixed cipher.
bool InMinimalSet(int apType);
// Types whose SSIDs and device names follow the restricted character rule.
bool InRestrictedSsidSet(int apType);

// Types whose bridge wizard offers "WEP" (and 80 MHz in 11ac).
bool InBridgeWepSet(int apType);
// Types whose bridge wizard shows the bandwidth list.
bool InBridgeBandwidthSet(int apType);

// The members of each family, ascending (for tests and tools).
std::span<const int> WirelessExtensionTypes();
std::span<const int> ChannelPlanTypes();
std::span<const int> VlanExtensionTypes();
std::span<const int> RestrictedTypes();
std::span<const int> MinimalTypes();
std::span<const int> RestrictedSsidTypes();
std::span<const int> BridgeWepTypes();
std::span<const int> BridgeBandwidthTypes();

// True when apType is one of `types` (the radio tables' per-row type lists use this too).
bool TypeIn(std::span<const int> types, int apType);

} // namespace cpe
