/*
 * Defines the status list's fourteen columns once, in display order, as a function-local static
 * built on the first call.
 */
#include "pages/status/status_columns.h"

#include "lang/language.h"

namespace cpe {

const std::vector<ListColumn>& StatusListColumns() {
    // Each text column carries a width, its device field and a further number that here runs out
    // of display order (MAC 0, IP 1, Location 2); check, serial and picture columns take only a
    // width and a cell kind.
    static const std::vector<ListColumn> columns = {
        SpecialColumn("", 20, CellKind::Check),
        SpecialColumn(CPE_TR("Serial"), 40, CellKind::Serial),
        TextColumn(CPE_TR("Location"), 90, DeviceField::Name, 2),
        TextColumn(CPE_TR("Type"), 80, DeviceField::Type, 3),
        TextColumn(CPE_TR("IP"), 102, DeviceField::Ip, 1),
        TextColumn(CPE_TR("MAC"), 112, DeviceField::Mac, 0),
        TextColumn(CPE_TR("OperationMode"), 66, DeviceField::WorkMode, 4),
        TextColumn(CPE_TR("SSID"), 100, DeviceField::Ssid, 5),
        TextColumn(CPE_TR("Channel"), 65, DeviceField::Channel, 6),
        TextColumn(CPE_TR("Version"), 60, DeviceField::Version, 9),
        TextColumn(CPE_TR("Transparent bridge"), 100, DeviceField::BridgeTransparent, 10),
        TextColumn(CPE_TR("AIRSLOT"), 70, DeviceField::Tdma, 11),
        TextColumn(CPE_TR("Time"), 70, DeviceField::UpTime, 12),
        SpecialColumn(CPE_TR("Operate"), 70, CellKind::Picture),
    };
    return columns;
}

} // namespace cpe
