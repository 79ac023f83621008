#pragma once

#include "forms/fleet/campaign_device.h"
#include "forms/maintenance/file_server.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cpe {

struct CampaignLimits {
    int parallel = 10;   // devices in the window at once
    int canary = 1;      // devices that must come back upgraded before any other starts
    int maxFailures = 3; // failed devices after which no new device starts
    // Each device's own time-outs, in ticks of one second: from its request to its report of the
    // result (the transfer and the install), and from that report to its return.
    int reportTicks = 120;
    int returnTicks = 130;
    // The window's way for comparison: batches of `parallel`, the next once all of one are done.
    bool lockStep = false;
};

// Why a campaign no longer starts devices.
enum class CampaignStop { None, CanaryFailed, TooManyFailures, Interrupted };

struct CampaignCounts {
    int upgraded = 0, failed = 0, skipped = 0, notStarted = 0, running = 0;
};

// A firmware campaign's order of events without any I/O: which devices start (a sliding window
// of at most `parallel`, canary first), how the devices' reports and the file server's transfers
// move them, their time-outs, and when it stops. The caller sends the requests for the devices
// Next() hands out, feeds in what it hears and calls Tick() once a second.
class CampaignScheduler {
public:
    using Observer = std::function<void(std::size_t index)>;

    CampaignScheduler(std::vector<CampaignDevice> devices, CampaignLimits limits);

    // Called after every change of a device (state, bytes, version).
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // The devices to start now; each is Transferring when this returns.
    std::vector<std::size_t> Next();
    // The file server's account of the device's fetch.
    void OnTransfer(std::size_t index, const FileTransfer& transfer);
    // The device's type-12 report: 0 waits for the go-ahead, 1 failed, any other succeeded.
    void OnReport(std::size_t index, int result);
    // The device is back after its restart and reports `version`.
    void OnReturned(std::size_t index, const std::string& version);
    // The device restarted after the whole file reached it, but its report of the result never
    // arrived (a datagram lost on the way): the version it is back with tells how it ended.
    void OnRestarted(std::size_t index, const std::string& version);
    // One second passed.
    void Tick();
    // Ctrl-C: no new device starts; running ones finish.
    void Interrupt();

    bool Finished() const;
    CampaignStop stop() const { return stop_; }
    int tick() const { return tick_; }
    int running() const;
    CampaignCounts counts() const;
    const std::vector<CampaignDevice>& devices() const { return devices_; }
    const CampaignLimits& limits() const { return limits_; }

    // Device's index by MAC, or devices().size().
    std::size_t IndexOf(const std::string& mac) const;

private:
    std::vector<CampaignDevice> devices_;
    CampaignLimits limits_;
    Observer observer_;
    CampaignStop stop_ = CampaignStop::None;
    int tick_ = 0;
    int failures_ = 0;
    std::vector<std::size_t> canary_; // the canary devices, once started

    bool CanaryRunning() const;
    void Move(std::size_t index, CampaignState state, std::string reason = {});
    void Fail(std::size_t index, std::string reason);
    void Changed(std::size_t index);
    void CheckStop();
};

const char* CampaignStopText(CampaignStop stop);

} // namespace cpe
