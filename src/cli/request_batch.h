#pragma once

#include "cli/CliSession.h"
#include "cli/device_result.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one way every command changes devices: the window's forms send through a recording link,
// then each device's answers are awaited and a fresh report (type 2) is compared with what was
// asked.
namespace cpe::cli {

// A device named on the command line: its store spelling and, when discovery found it, its record.
struct DeviceTarget {
    std::string mac;
    std::optional<ap_info_stu> record;
};

using cpe::Verification;

using BatchSend = std::function<void(IPageLink& link)>;
using BatchVerify = std::function<Verification(const DeviceTarget& device)>;

// Sends with `send` (nothing leaves in a dry run), then per found device waits for every
// retransmitted request's answer and runs its verification. Devices not found get a result
// that says so and are never handed to `send`'s forms.
std::vector<DeviceResult> RunBatch(CliSession& session, const std::vector<DeviceTarget>& devices,
                                   const BatchSend& send, const BatchVerify& verify);

// 0 when every device verified (or a dry run found them all), 1 otherwise.
int BatchExitCode(const std::vector<DeviceResult>& results, bool dryRun);

// What a command sends and checks, or the refusal (translated) that stops it before anything
// is sent.
struct BatchPlan {
    BatchSend send;
    BatchVerify verify;
    std::string refusal;
    int refusalCode = kExitRefused; // kExitFailure when what the command needs was not found
};
using BatchPlanner = std::function<BatchPlan(CliSession& session, const std::vector<DeviceTarget>& devices)>;

// A device command from start to end: the engine, discovery, the devices looked up, the plan,
// the batch and its output. Returns the exit code.
int RunBatchCommand(const SessionArgs& args, const std::vector<std::string>& macs, const BatchPlanner& plan,
                    std::ostream& out, std::ostream& err);

// The devices of the command line, looked up after discovery.
std::vector<DeviceTarget> FindTargets(CliSession& session, const std::vector<std::string>& macs);

// The found devices as the pages' selection records (address, MAC, type).
std::vector<SelectionRecord> SelectionOf(const std::vector<DeviceTarget>& devices);

} // namespace cpe::cli
