#pragma once

#include "forms/common/device_list_columns.h"

namespace cpe {

// The status page's fourteen columns.
const std::vector<ListColumn>& StatusListColumns();

} // namespace cpe
