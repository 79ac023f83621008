#pragma once

#include "forms/common/DeviceListForm.h"
#include "forms/common/page_services.h"
#include "forms/fleet/fleet_engine.h"

#include <array>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace cpe {

// "Copy settings" without its widgets: one device's settings (the source, whose configuration
// dialog is open) go to the devices the operator ticks, through the fleet engine's plan and
// apply. Three steps: the groups and the devices, the preview of what each device would change,
// and the result once sent. Addressing and the name are never copied.
class CopySettingsForm {
public:
    // The groups an operator may copy, in the order the dialog offers them.
    static constexpr std::array<SettingGroup, 3> kGroups = {SettingGroup::kWireless, SettingGroup::kVlan,
                                                            SettingGroup::kReboot};

    struct Target {
        std::string mac, ip, name, model, ssid; // as the list shows them
        bool ticked = false;
    };

    // One line of the preview table.
    struct PreviewRow {
        enum class Kind { kChange, kUnchanged, kRefused, kUnsupported, kNotFound };
        std::string device; // name and address
        Kind kind = Kind::kChange;
        std::string setting; // the key; empty for a whole-device line
        std::string before, after;
    };

    // One line of the result table.
    struct ResultRow {
        std::string device;
        std::string answered; // "Yes", "No" or "-" (nothing needed sending), translated
        std::string verified;
        std::string detail;
        bool confirmed = false;
    };

    // `source` is the record the dialog opened; `list` the page's list: its whole list (with the
    // page's search) less the source offers the targets.
    CopySettingsForm(const ap_info_stu& source, const DeviceListForm& list, IDeviceListStore& store,
                     IPageLink& link);

    const std::string& sourceText() const { return sourceText_; }
    static const char* GroupTitle(SettingGroup group);
    bool group(SettingGroup group) const;
    void SetGroup(SettingGroup group, bool on);

    const std::vector<Target>& targets() const { return targets_; }
    void SetTicked(int index, bool ticked);
    void TickAll(bool ticked);

    // The source's values of the chosen groups, secrets included.
    ConfigureValues CopiedValues() const;

    // Plans every ticked device from its stored report. False with `message` (translated) when
    // no group or no device is ticked.
    bool BuildPreview(std::string& message);
    const std::vector<PreviewRow>& preview() const { return preview_; }
    // Whether any ticked device would change.
    bool CanSend() const;

    // Sends the plans and verifies each device (blocking; the view runs it on a worker). A link
    // that keeps no answers sends without verifying.
    void Send(std::stop_token stop);
    bool sent() const;
    std::vector<ResultRow> results() const;
    // The page's notice: how many devices confirmed, and why the others did not.
    DeviceListForm::Notice Notice() const;

private:
    IDeviceListStore& store_;
    IPageLink& link_;
    ap_info_stu source_;
    std::string sourceText_;
    std::array<bool, kGroups.size()> groups_{true, false, false};
    std::vector<Target> targets_;
    std::vector<DevicePlan> plans_;
    std::vector<std::string> planDevices_; // the device text of each plan
    std::vector<PreviewRow> preview_;
    mutable std::mutex lock_; // the worker fills the outcomes while the view reads them
    std::vector<DeviceOutcome> outcomes_;
    bool sent_ = false;

    void AddPreview(const DevicePlan& plan, const std::string& device);
};

} // namespace cpe
