#include "forms/common/operate_cell.h"

#include "store/vocabulary.h"

#include <algorithm>

namespace cpe {

int PictureColumn(const std::vector<ListColumn>& columns) {
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [](const ListColumn& c) { return c.kind == CellKind::Picture; });
    return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

std::optional<SelectionRecord> OperateTarget(const DeviceListForm& list, int row, int column) {
    const auto& rows = list.rows();
    if (column < 0 || column != PictureColumn(list.columns()) || row < 0 ||
        row >= static_cast<int>(rows.size())) {
        return std::nullopt;
    }
    const DeviceRow& chosen = rows[static_cast<std::size_t>(row)];
    return SelectionRecord{list.Text(chosen, DeviceField::Ip), list.Text(chosen, DeviceField::Mac),
                           GetApTypeCode(list.Text(chosen, DeviceField::Type))};
}

ap_info_stu StoredRecord(IDeviceListStore& store, const std::string& mac) {
    ap_info_stu record;
    if (!store.GetApInfo(mac, record)) {
        record = ap_info_stu{};
    }
    return record;
}

} // namespace cpe
