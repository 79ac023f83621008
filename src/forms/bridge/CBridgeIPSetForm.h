#pragma once

#include "forms/common/page_services.h"
#include "forms/config/CIPSetForm.h"   // IpControl, kIpAddressControls
#include "forms/config/pending_save.h" // IpPayload
#include "forms/rules/tab_refusal.h"

#include <array>
#include <optional>
#include <string>

namespace cpe {

// The bridge wizard's IP page without widgets: the device's addressing after the change. Its
// checks are the IP tab's address rules without the network-segment and secondary-DNS steps,
// plus the refusal of an address another stored device has.
class CBridgeIPSetForm {
public:
    explicit CBridgeIPSetForm(IDeviceListStore& store) : store_(store) {}

    // The device's current 22 bytes (mode, five addresses, the byte after them).
    void Initialise(const IpPayload& current);

    // The five dotted texts ("" for a blank field), in IpControl order.
    std::array<std::u32string, kIpAddressControls>& addresses() { return addresses_; }
    const std::array<std::u32string, kIpAddressControls>& addresses() const { return addresses_; }

    std::optional<TabRefusal> Collect(IpPayload& block);
    const IpPayload& collected() const { return collected_; }

private:
    IDeviceListStore& store_;
    IpPayload current_{};
    IpPayload collected_{};
    std::array<std::u32string, kIpAddressControls> addresses_;
};

} // namespace cpe
