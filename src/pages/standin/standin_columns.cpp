/*
 * Builds the column table for the list pages. A shared set of device columns, with a chosen width
 * for Location and OperationMode, is extended with Status and Operate columns. The table is built
 * once, as a function-local static, and returned by reference.
 */
#include "pages/standin/standin_columns.h"

#include "lang/language.h"
#include "shell/forms/page_ids.h"

namespace cpe {
namespace {

// With widths 100 and 96 these nine columns total 900 px; the two added columns bring the table to
// 1040.
std::vector<ListColumn> DeviceColumns(int nameWidth, int modeWidth) {
    std::vector<ListColumn> columns;
    columns.insert(columns.end(),
                   {
                       SpecialColumn(CPE_TR("Serial"), 60, CellKind::Serial),
                       TextColumn(CPE_TR("Location"), nameWidth, DeviceField::Name, kByName),
                       TextColumn(CPE_TR("Type"), 80, DeviceField::Type, kByType),
                       TextColumn(CPE_TR("IP"), 132, DeviceField::Ip, kByIp),
                       TextColumn(CPE_TR("MAC"), 132, DeviceField::Mac, kByMac),
                       TextColumn(CPE_TR("OperationMode"), modeWidth, DeviceField::WorkMode, kByWorkMode),
                       TextColumn(CPE_TR("SSID"), 130, DeviceField::Ssid, kBySsid),
                       TextColumn(CPE_TR("Channel"), 80, DeviceField::Channel, kByChannel),
                       TextColumn(CPE_TR("SecureMode"), 90, DeviceField::SecureMode, kBySecureMode),
                   });
    return columns;
}

// Takes the columns by value so the result can be appended to and returned without touching the
// caller's vector.
std::vector<ListColumn> With(std::vector<ListColumn> columns, std::initializer_list<ListColumn> more) {
    columns.insert(columns.end(), more);
    return columns;
}

} // namespace

const std::vector<ListColumn>& StandInColumns(int pageId) {
    (void)pageId;
    static const std::vector<ListColumn> bridge =
        With(DeviceColumns(100, 96), {TextColumn(CPE_TR("Status"), 70, DeviceField::Status, kByStatus),
                                      SpecialColumn(CPE_TR("Operate"), 70, CellKind::Picture)});
    return bridge;
}

} // namespace cpe
