/*
 * Lists the status page's columns in display order: a check box, a serial number, eleven text
 * columns each bound to a device field and a sort key, and a picture column. The vector is built
 * once on the first call and then shared by reference with every caller.
 */
#include "forms/status/status_columns.h"

#include "lang/language.h"

namespace cpe {

const std::vector<ListColumn>& StatusListColumns() {
    // Order is meaningful: index 2 is the Name column edited by the in-place rename, and index 13
    // the Operate picture that opens the web link.
    static const std::vector<ListColumn> columns = {
        SpecialColumn("", 20, CellKind::Check),
        SpecialColumn(CPE_TR("Serial"), 40, CellKind::Serial),
        TextColumn(CPE_TR("Location"), 90, DeviceField::Name, kByName),
        TextColumn(CPE_TR("Type"), 80, DeviceField::Type, kByType),
        TextColumn(CPE_TR("IP"), 102, DeviceField::Ip, kByIp),
        TextColumn(CPE_TR("MAC"), 112, DeviceField::Mac, kByMac),
        TextColumn(CPE_TR("OperationMode"), 66, DeviceField::WorkMode, kByWorkMode),
        TextColumn(CPE_TR("SSID"), 100, DeviceField::Ssid, kBySsid),
        TextColumn(CPE_TR("Channel"), 65, DeviceField::Channel, kByChannel),
        TextColumn(CPE_TR("Version"), 60, DeviceField::Version, kByVersion),
        TextColumn(CPE_TR("Transparent bridge"), 100, DeviceField::BridgeTransparent, kByBridgeTransparent),
        TextColumn(CPE_TR("AIRSLOT"), 70, DeviceField::Tdma, kByTdma),
        TextColumn(CPE_TR("Time"), 70, DeviceField::UpTime, kByUpTime),
        SpecialColumn(CPE_TR("Operate"), 70, CellKind::Picture),
    };
    return columns;
}

} // namespace cpe
