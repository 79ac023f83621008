/*
 * Implements `cpe-cli export`: it searches, keeps the reported devices that match the named MACs
 * and the model, asks each one for a fresh report (32 at a time), and writes their settings under
 * configure's keys as JSON or CSV. Unless --with-secrets is given, secret keys are left out and
 * listed per device; with it, an output file is created with mode 0600. Named devices that were
 * not found, and devices with no fresh report, are named on standard error and make the exit code
 * kExitFailure, but the other devices are still written.
 */
#include "cli/export_command.h"

#include "cli/command_options.h"
#include "cli/fleet_run.h"
#include "core/csv_writer.h"
#include "forms/fleet/fleet_engine.h"

#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace cpe::cli {
namespace {

// A file with wireless keys is readable by its owner only.
constexpr mode_t kSecretFileMode = 0600;
// Mode for output without secrets; open() still masks it with the process umask.
constexpr mode_t kPlainFileMode = 0644;
// ASCII letters differ from their capitals in this bit.
constexpr char kLowerCaseBit = 0x20;
// Devices asked for a report at one time.
constexpr std::size_t kReportsInFlight = 32;

// The leading identity keys in JSON objects and CSV headers; ip is among them, so it is skipped
// where the fleet keys follow, which avoids a duplicate column.
const char* const kIdentityOrder[] = {identity_key::kMac, identity_key::kIp, identity_key::kModel,
                                      identity_key::kVersion, identity_key::kWorkMode};

// Any key that is not mac, ip, model or version falls through to workMode, so callers must pass
// only keys from kIdentityOrder.
std::string IdentityValue(const DeviceSettings& d, const std::string& key) {
    if (key == identity_key::kMac) {
        return d.mac;
    }
    if (key == identity_key::kIp) {
        return d.ip;
    }
    if (key == identity_key::kModel) {
        return d.model;
    }
    return key == identity_key::kVersion ? d.version : d.workMode;
}

// In JSON, a fleet key missing from the device's values is left out of its object, while CSV gives
// it an empty cell. The secrets-omitted list only appears when it is not empty.
nlohmann::ordered_json DeviceObject(const DeviceSettings& d, const std::vector<std::string>& omitted) {
    nlohmann::ordered_json j;
    for (const char* key : kIdentityOrder) {
        j[key] = IdentityValue(d, key);
    }
    for (const ConfigureKey& k : FleetKeys()) {
        const auto it = d.values.find(k.name);
        if (it != d.values.end() && std::string(k.name) != identity_key::kIp) {
            j[k.name] = it->second;
        }
    }
    if (!omitted.empty()) {
        j[identity_key::kSecretsOmitted] = omitted;
    }
    return j;
}

void WriteCsv(std::ostream& out, const std::vector<DeviceSettings>& devices,
              const std::vector<std::vector<std::string>>& omitted, bool withSecrets) {
    // One header serves every row, so all rows have the same columns: secret keys are dropped from
    // it without --with-secrets, and a secrets-omitted column is appended in their place.
    std::vector<std::string> header(std::begin(kIdentityOrder), std::end(kIdentityOrder));
    for (const ConfigureKey& k : FleetKeys()) {
        if (std::string(k.name) != identity_key::kIp && (withSecrets || !k.secret)) {
            header.emplace_back(k.name);
        }
    }
    if (!withSecrets) {
        header.emplace_back(identity_key::kSecretsOmitted);
    }
    WriteCsvRow(out, header);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        std::vector<std::string> row;
        for (const std::string& key : header) {
            if (key == identity_key::kSecretsOmitted) {
                std::string list;
                // The omitted key names are joined with single spaces, for example "psk wep_key"
                // for two names; omitted[i] lines up with devices[i].
                for (const auto& s : omitted[i]) {
                    list += (list.empty() ? "" : " ") + s;
                }
                row.push_back(list);
            } else if (FindFleetKey(key) != nullptr && key != identity_key::kIp) {
                const auto it = devices[i].values.find(key);
                row.push_back(it == devices[i].values.end() ? "" : it->second);
            } else {
                row.push_back(IdentityValue(devices[i], key));
            }
        }
        WriteCsvRow(out, row);
    }
}

// The output file, created (or cut) with the mode its contents need.
bool OpenOutput(const std::string& path, bool secret, std::ofstream& file, std::ostream& err) {
    // Secret output gets 0600 and plain output 0644 before the umask.
    const mode_t mode = secret ? kSecretFileMode : kPlainFileMode;
    // O_TRUNC cuts an existing file to empty. The mode only applies when the file is newly
    // created, so an existing secret file is also given 0600 with fchmod.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0 || (secret && ::fchmod(fd, kSecretFileMode) != 0)) {
        err << "cpe-cli: cannot write " << path << "\n";
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    // The stream reopens the file that was just truncated, in append mode, so it keeps the mode
    // set above.
    file.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!file) {
        err << "cpe-cli: cannot write " << path << "\n";
        return false;
    }
    return true;
}

class ExportCommand final : public Command {
public:
    ExportCommand()
        : Command("export", "write every found device's settings (configure's keys) as JSON or CSV") {}

    int Run() override {
        // IsMember has already limited the word to json or csv in any case, so three letters
        // starting with c or C means CSV; for example 'C' | 0x20 gives 'c'. An empty word, when
        // --format was not given, falls to JSON.
        const bool csv = formatWord_.size() == 3 && (formatWord_[0] | kLowerCaseBit) == 'c';
        args_.session.format = csv ? OutputFormat::Csv : OutputFormat::Json;
        return RunExport(args_, std::cout, std::cerr);
    }

protected:
    void AddOptions(CLI::App& c) override {
        c.add_option("MAC", args_.macs, "only these devices (default: every device found)")
            ->transform(MacAddress())
            ->type_name("");
        c.add_option("--model", args_.model, "only devices of this model (type code or name)");
        c.add_option("--format", formatWord_, "json (default) or csv")
            ->check(CLI::IsMember({"json", "csv"}, CLI::ignore_case))
            ->type_name("json|csv");
        c.add_flag("--with-secrets", args_.withSecrets,
                   "include keys and passphrases (the file gets mode 0600)");
        AddSecondsOption(c, args_.session.seconds, "how long to search before reading reports (default 5)");
        c.add_option("--output", args_.output, "write to this file instead of standard output");
        c.add_flag("--loopback", args_.session.loopback, "use only lo (127.0.0.1/8)");
        c.add_option("--home", args_.session.home, "folder for the log and the device database");
    }

private:
    ExportArgs args_;
    std::string formatWord_; // checked: json or csv in any case
};

} // namespace

int RunExport(const ExportArgs& args, std::ostream& out, std::ostream& err) {
    std::optional<int> model;
    if (!args.model.empty()) {
        // The model is resolved before the session starts, so a bad --model fails with kExitUsage
        // before any search.
        model = ModelCodeOf(args.model);
        if (!model) {
            err << "cpe-cli: \"" << args.model
                << "\" is neither a model name nor a type code of the catalogue\n";
            return kExitUsage;
        }
    }
    CliSession session(args.session);
    if (const int rc = session.StartAndSearch(err); rc != kExitOk) {
        return rc;
    }
    std::vector<std::pair<std::string, std::string>> wanted;
    int missing = 0;
    // FoundRecords holds only reported devices, sorted by MAC, so the output is in MAC order.
    const std::vector<ap_info_stu> found = FoundRecords(session);
    for (const ap_info_stu& r : found) {
        // With no MACs named, every found device qualifies; the model filter applies on top of the
        // MAC filter.
        const bool named =
            args.macs.empty() || std::find(args.macs.begin(), args.macs.end(), r.mac()) != args.macs.end();
        if (named && (!model || r.ap_type() == *model)) {
            wanted.emplace_back(r.mac(), r.ip());
        }
    }
    // Each named MAC that the search did not find counts once as missing. A MAC that was found but
    // is of another model is skipped without being counted.
    for (const std::string& mac : args.macs) {
        if (std::none_of(found.begin(), found.end(), [&](const ap_info_stu& r) { return r.mac() == mac; })) {
            err << "cpe-cli: " << mac << ": not found\n";
            ++missing;
        }
    }
    // The reports line up with `wanted` by index; an empty entry means the device gave no fresh
    // report in time.
    const auto reports = FetchFreshReports(session.link(), session.answers(), wanted,
                                           FleetTimingOf(session, kReportsInFlight));
    std::vector<DeviceSettings> devices;
    std::vector<std::vector<std::string>> omitted;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!reports[i]) {
            err << "cpe-cli: " << wanted[i].first << ": no fresh report; left out\n";
            ++missing;
            continue;
        }
        devices.push_back(SettingsOf(*reports[i], session.store()));
        // `omitted` gets one entry per device written, so it stays index-aligned with `devices`;
        // with --with-secrets every entry is empty.
        omitted.push_back(args.withSecrets ? std::vector<std::string>{} : OmitSecrets(devices.back().values));
    }
    // All network work ends before the output is opened, so a file that cannot be opened leaves
    // nothing half-sent.
    session.engine().link().Shutdown();
    std::ofstream file;
    // A file that cannot be opened gives kExitFailure before anything is written.
    if (!args.output.empty() && !OpenOutput(args.output, args.withSecrets, file, err)) {
        return kExitFailure;
    }
    std::ostream& to = args.output.empty() ? out : file;
    if (args.session.format == OutputFormat::Csv) {
        WriteCsv(to, devices, omitted, args.withSecrets);
    } else {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            list.push_back(DeviceObject(devices[i], omitted[i]));
        }
        to << nlohmann::ordered_json{{"devices", list}}.dump(2) << "\n";
    }
    // Flushing before the check lets a failed write, such as a full disk, show up in the stream
    // state and the exit code.
    to.flush();
    if (!to) {
        err << "cpe-cli: cannot write " << (args.output.empty() ? "the output" : args.output) << "\n";
        return kExitFailure;
    }
    // Missing devices fail the command even when the output was written completely.
    return missing == 0 ? kExitOk : kExitFailure;
}

std::unique_ptr<Command> MakeExportCommand() {
    return std::make_unique<ExportCommand>();
}

} // namespace cpe::cli
