#include "forms/bridge/bridge_columns.h"

#include "lang/language.h"

namespace cpe {

const std::vector<ListColumn>& BridgeColumns() {
    static const std::vector<ListColumn> columns = {
        SpecialColumn(CPE_TR("Serial"), 60, CellKind::Serial),
        TextColumn(CPE_TR("Location"), 100, DeviceField::Name, kByName),
        TextColumn(CPE_TR("Type"), 80, DeviceField::Type, kByType),
        TextColumn(CPE_TR("IP"), 132, DeviceField::Ip, kByIp),
        TextColumn(CPE_TR("MAC"), 132, DeviceField::Mac, kByMac),
        TextColumn(CPE_TR("OperationMode"), 96, DeviceField::WorkMode, kByWorkMode),
        TextColumn(CPE_TR("SSID"), 130, DeviceField::Ssid, kBySsid),
        TextColumn(CPE_TR("Channel"), 80, DeviceField::Channel, kByChannel),
        TextColumn(CPE_TR("SecureMode"), 90, DeviceField::SecureMode, kBySecureMode),
        TextColumn(CPE_TR("Status"), 70, DeviceField::Status, kByStatus),
        SpecialColumn(CPE_TR("Operate"), 70, CellKind::Picture),
    };
    return columns;
}

} // namespace cpe
