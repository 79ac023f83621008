/*
 * Serves the list pages whose last column is an "Operate" picture. It builds their shared column
 * table, finds the picture column, turns a click on it into the row's address, MAC and type code,
 * and reads a device's stored record. OperateTarget reads the row's texts through the form, so it
 * uses whatever rows the form currently holds.
 */
#include "forms/common/operate_cell.h"

#include "lang/language.h"
#include "store/vocabulary.h"

#include <algorithm>

namespace cpe {

std::vector<ListColumn> OperateListColumns(const ListColumn& pageColumn) {
    // Each text column's sort key matches its field, so a header click orders the store by that
    // column's own data; the serial and Operate columns have no key.
    return {
        SpecialColumn(CPE_TR("Serial"), 60, CellKind::Serial),
        TextColumn(CPE_TR("Location"), 100, DeviceField::Name, kByName),
        TextColumn(CPE_TR("Type"), 80, DeviceField::Type, kByType),
        TextColumn(CPE_TR("IP"), 132, DeviceField::Ip, kByIp),
        TextColumn(CPE_TR("MAC"), 132, DeviceField::Mac, kByMac),
        TextColumn(CPE_TR("OperationMode"), 96, DeviceField::WorkMode, kByWorkMode),
        TextColumn(CPE_TR("SSID"), 130, DeviceField::Ssid, kBySsid),
        TextColumn(CPE_TR("Channel"), 80, DeviceField::Channel, kByChannel),
        TextColumn(CPE_TR("SecureMode"), 90, DeviceField::SecureMode, kBySecureMode),
        pageColumn,
        SpecialColumn(CPE_TR("Operate"), 70, CellKind::Picture),
    };
}

int PictureColumn(const std::vector<ListColumn>& columns) {
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [](const ListColumn& c) { return c.kind == CellKind::Picture; });
    // The first picture column found is used; its offset from begin is the grid column index.
    return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

std::optional<SelectionRecord> OperateTarget(const DeviceListForm& list, int row, int column) {
    const auto& rows = list.rows();
    // column < 0 is rejected first, because PictureColumn also returns -1 when no picture column
    // exists and the two would otherwise match.
    if (column < 0 || column != PictureColumn(list.columns()) || row < 0 ||
        row >= static_cast<int>(rows.size())) {
        return std::nullopt;
    }
    const DeviceRow& chosen = rows[static_cast<std::size_t>(row)];
    // The type code comes from the model text as the row shows it, not from the stored record.
    return SelectionRecord{list.Text(chosen, DeviceField::Ip), list.Text(chosen, DeviceField::Mac),
                           GetApTypeCode(list.Text(chosen, DeviceField::Type))};
}

ap_info_stu StoredRecord(IDeviceListStore& store, const std::string& mac) {
    ap_info_stu record;
    // On a failed lookup the record is reset to a value-initialised one, so nothing the store left
    // in it is returned.
    if (!store.GetApInfo(mac, record)) {
        record = ap_info_stu{};
    }
    return record;
}

} // namespace cpe
