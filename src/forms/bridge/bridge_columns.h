#pragma once

#include "forms/common/device_list_columns.h"

namespace cpe {

// The bridge page's eleven columns: the device texts, the status and the "Operate" picture.
const std::vector<ListColumn>& BridgeColumns();

} // namespace cpe
