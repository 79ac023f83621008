#pragma once

#include "pages/common/device_list_columns.h"

namespace cpe {

// Column tables of the list pages that still run as stand-ins (bridge); each moves to
// its page when the page is built.
const std::vector<ListColumn>& StandInColumns(int pageId);

} // namespace cpe
