#pragma once

#include "forms/common/ChangeVerifier.h"
#include "forms/requests/switch_request.h"

#include <string>

// What a fresh report shows after the status page's changes; the window's notices and cpe-cli
// judge these alike.
namespace cpe {

// A new address (type 3): the device answers at `newIp` and reports it.
Verification AddressVerification(const std::string& newIp);

// A switch (type 18 or 19) turned on or off.
Verification SwitchVerification(SwitchKind kind, bool enable);

// A new name (type 8), as the list shows it.
Verification RenameVerification(const std::string& name);

} // namespace cpe
