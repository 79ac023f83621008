#pragma once

#include "forms/common/ChangeVerifier.h"

namespace cpe::cli {

// What a command did to one device: the requests, the answers and the verification.
using DeviceResult = cpe::DeviceOutcome;

} // namespace cpe::cli
