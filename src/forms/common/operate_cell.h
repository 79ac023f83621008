#pragma once

#include "forms/common/DeviceListForm.h"

#include <optional>

// The "Operate" cell of the list pages that open a dialog for one device (management, bridge).
namespace cpe {

// The columns of those pages: serial, the device texts, one column of the page's own (`pageColumn`,
// the only place they differ), then the "Operate" picture.
std::vector<ListColumn> OperateListColumns(const ListColumn& pageColumn);

// Index of the picture column, or -1.
int PictureColumn(const std::vector<ListColumn>& columns);

// A click on the picture cell of a row (from 0 below the header): the row's address, MAC and the
// type code of its model text. Any other cell: nothing.
std::optional<SelectionRecord> OperateTarget(const DeviceListForm& list, int row, int column);

// The device's full stored record; all zeros when the store has none (closed, or the device left).
ap_info_stu StoredRecord(IDeviceListStore& store, const std::string& mac);

} // namespace cpe
