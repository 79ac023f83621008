#pragma once

#include "forms/fleet/ConfigureTabs.h"

namespace cpe {

// The settings the tabs hold (as opened, or as values left them) under configure's keys: only
// the keys whose control the device lets the operator change. The switches are not in the tabs.
ConfigureValues TabValues(const ConfigureTabs& tabs, int apType);

} // namespace cpe
