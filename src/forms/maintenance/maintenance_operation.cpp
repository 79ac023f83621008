/*
 * Defines the three maintenance operations as function-local statics built on their first call.
 * Reboot and restore ask for confirmation, carry their own request types and show the device
 * settings columns. Upgrade has no confirmation and request type 0, so the page leaves sending to
 * the upgrade dialog. It shows a version column and refuses more than ten ticked devices.
 */
#include "forms/maintenance/maintenance_operation.h"

#include "forms/common/page_ids.h"
#include "lang/language.h"
#include "link/message_types.h"

namespace cpe {
namespace {

// The four column widths that differ between the reboot and restore lists.
struct Widths {
    int workMode, ssid, secureMode, status;
};

// Tick, serial and status columns do not sort.
std::vector<ListColumn> Columns(const Widths& w, bool power) {
    std::vector<ListColumn> columns = {
        SpecialColumn("", 30, CellKind::Check),
        SpecialColumn(CPE_TR("Serial"), 60, CellKind::Serial),
        TextColumn(CPE_TR("Location"), 110, DeviceField::Name, kByName),
        TextColumn(CPE_TR("Type"), 80, DeviceField::Type, kByType),
        TextColumn(CPE_TR("IP"), 132, DeviceField::Ip, kByIp),
        TextColumn(CPE_TR("MAC"), 132, DeviceField::Mac, kByMac),
        TextColumn(CPE_TR("OperationMode"), w.workMode, DeviceField::WorkMode, kByWorkMode),
        TextColumn(CPE_TR("SSID"), w.ssid, DeviceField::Ssid, kBySsid),
        TextColumn(CPE_TR("Channel"), 80, DeviceField::Channel, kByChannel),
        TextColumn(CPE_TR("SecureMode"), w.secureMode, DeviceField::SecureMode, kBySecureMode),
    };
    // Only restore asks for the power column; Status is pushed afterwards so it always stays last,
    // giving reboot 11 columns and restore 12.
    if (power) {
        columns.push_back(TextColumn(CPE_TR("Power"), 70, DeviceField::TxPower, kByPower));
    }
    columns.push_back(TextColumn(CPE_TR("Status"), w.status, DeviceField::Status, kNoSortKey));
    return columns;
}

// The upgrade list has fixed widths and shows Version instead of Channel, SecureMode and Power.
std::vector<ListColumn> UpgradeColumns() {
    return {
        SpecialColumn("", 30, CellKind::Check),
        SpecialColumn(CPE_TR("Serial"), 60, CellKind::Serial),
        TextColumn(CPE_TR("Location"), 120, DeviceField::Name, kByName),
        TextColumn(CPE_TR("Type"), 80, DeviceField::Type, kByType),
        TextColumn(CPE_TR("IP"), 132, DeviceField::Ip, kByIp),
        TextColumn(CPE_TR("MAC"), 132, DeviceField::Mac, kByMac),
        TextColumn(CPE_TR("OperationMode"), 106, DeviceField::WorkMode, kByWorkMode),
        TextColumn(CPE_TR("SSID"), 140, DeviceField::Ssid, kBySsid),
        TextColumn(CPE_TR("Version"), 140, DeviceField::Version, kByVersion),
        TextColumn(CPE_TR("Status"), 80, DeviceField::Status, kNoSortKey),
    };
}

// The devices fetch the firmware from one file server at a time; more would starve it.
constexpr std::size_t kMaxUpgradeSelection = 10;

} // namespace

const MaintenanceOperation& RebootOperation() {
    // The page keeps a reference to its operation, so returning this static keeps it valid for as
    // long as the page lives.
    static const MaintenanceOperation reboot{kPageReboot,
                                             CPE_TR("Device reboot"),
                                             CPE_TR("Reboot"),
                                             CPE_TR("Are you sure you want to restart?"),
                                             KORVA_APRebootRequest,
                                             3,
                                             Columns({106, 130, 100, 80}, false)};
    return reboot;
}

const MaintenanceOperation& RestoreOperation() {
    static const MaintenanceOperation restore{kPageRestore,
                                              CPE_TR("Device restore"),
                                              CPE_TR("Restore"),
                                              CPE_TR("Are you sure you want to reset?"),
                                              KORVA_APRestoreRequest,
                                              5,
                                              Columns({96, 120, 70, 60}, true)};
    return restore;
}

const MaintenanceOperation& UpgradeOperation() {
    // A null confirmation makes OnActionClicked skip confirming and sending, and request type 0
    // makes the page judge the upgrade dialog's results instead of the selection.
    static const MaintenanceOperation upgrade{kPageUpgrade,
                                              CPE_TR("Device upgrade"),
                                              CPE_TR("Upgrade"),
                                              nullptr,
                                              0,
                                              0,
                                              UpgradeColumns(),
                                              kMaxUpgradeSelection,
                                              CPE_TR("Maximum selection of 10 devices!")};
    return upgrade;
}

} // namespace cpe
