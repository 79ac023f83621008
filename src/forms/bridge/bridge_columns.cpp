/*
 * Builds the bridge page's columns once, on first call: the operate columns given a 70-wide Status
 * column sorted by status.
 */
#include "forms/bridge/bridge_columns.h"

#include "forms/common/operate_cell.h"
#include "lang/language.h"

namespace cpe {

const std::vector<ListColumn>& BridgeColumns() {
    static const std::vector<ListColumn> columns =
        OperateListColumns(TextColumn(CPE_TR("Status"), 70, DeviceField::Status, kByStatus));
    return columns;
}

} // namespace cpe
