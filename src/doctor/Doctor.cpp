/*
 * Gathers from the running system the facts that the doctor's checks judge, then runs every check
 * in printed order. RunDoctor picks the adapters once (loopback or system) and hands the same list
 * to the adapter and reverse-path checks. Between those it runs the optional port probe, the two
 * privilege checks and the firewall check. GatherPrivileges reads this process's effective
 * capabilities through libcap, reads the unprivileged port start under procRoot, and looks up both
 * helper programs with their file capabilities. ReadFirewall gets the firewall listing through a
 * CommandReader, so a test can supply the command output instead of running nft or iptables.
 * FirstProblemText reduces the results to one translated message.
 */
#include "doctor/Doctor.h"

#include "doctor/doctor_checks.h"
#include "doctor/read_command.h"
#include "lang/language.h"

#include <fstream>
#include <sys/capability.h>

namespace cpe::doctor {
namespace {

// Only the effective set counts, so a capability that is permitted but not raised reads as absent.
// When cap_get_proc fails, the result is false, the same as when the capability is missing.
bool ProcessHasCapability(cap_value_t capability) {
    cap_t caps = cap_get_proc();
    if (!caps) {
        return false;
    }
    cap_flag_value_t value = CAP_CLEAR;
    const bool has = cap_get_flag(caps, capability, CAP_EFFECTIVE, &value) == 0 && value == CAP_SET;
    cap_free(caps);
    return has;
}

// A file capability works only when it is both permitted and effective (the "+ep" of setcap).
bool FileHasCapability(const std::filesystem::path& file, cap_value_t capability) {
    // A null from cap_get_file (no capability attribute, or a file that cannot be read) counts as
    // lacking the capability.
    cap_t caps = cap_get_file(file.c_str());
    if (!caps) {
        return false;
    }
    cap_flag_value_t permitted = CAP_CLEAR;
    cap_flag_value_t effective = CAP_CLEAR;
    const bool has = cap_get_flag(caps, capability, CAP_PERMITTED, &permitted) == 0 &&
                     cap_get_flag(caps, capability, CAP_EFFECTIVE, &effective) == 0 && permitted == CAP_SET &&
                     effective == CAP_SET;
    cap_free(caps);
    return has;
}

// The file capability is looked up only when FindHelperProgram returned a path. An empty path
// leaves hasCapability false, and the privilege checks tell that case apart through path.empty().
PrivilegedProgram FindPrivileged(const PathEnvironment& env, const char* name, cap_value_t capability) {
    PrivilegedProgram program;
    program.path = FindHelperProgram(env, name);
    program.hasCapability = !program.path.empty() && FileHasCapability(program.path, capability);
    return program;
}

// Returns the fallback when the file is missing or does not start with an integer. For example, an
// unreadable ip_unprivileged_port_start keeps PrivilegeFacts' default of 1024.
int ReadInt(const std::filesystem::path& file, int fallback) {
    std::ifstream in(file);
    int value = fallback;
    return (in >> value) ? value : fallback;
}

// The field's own default is passed as the fallback, so a proc tree that cannot be read leaves
// 1024 in place. libexecDir is copied so that the checks can name where a missing helper belongs.
PrivilegeFacts GatherPrivileges(const DoctorOptions& options) {
    PrivilegeFacts facts;
    facts.processRawCapability = ProcessHasCapability(CAP_NET_RAW);
    facts.processBindCapability = ProcessHasCapability(CAP_NET_BIND_SERVICE);
    facts.unprivilegedPortStart =
        ReadInt(options.procRoot / "sys/net/ipv4/ip_unprivileged_port_start", facts.unprivilegedPortStart);
    facts.rawHelper = FindPrivileged(options.paths, kRawFrameHelper, CAP_NET_RAW);
    facts.fileServer = FindPrivileged(options.paths, kFileServerProgram, CAP_NET_BIND_SERVICE);
    facts.libexecDir = options.paths.installLibexecDir;
    return facts;
}

// nft is preferred. iptables is asked only when nft is not installed or its read gave nullopt.
// toolFound is false only when neither program is found, which CheckFirewall reports as a PASS
// rather than as unreadable rules.
FirewallListing ReadFirewall(const CommandReader& read) {
    FirewallListing listing;
    const std::string nft = FindProgram("nft");
    const std::string iptables = FindProgram("iptables");
    listing.toolFound = !nft.empty() || !iptables.empty();
    if (!nft.empty()) {
        listing.nft = read({nft, "list", "ruleset"});
    }
    if (!listing.nft && !iptables.empty()) {
        listing.iptables = read({iptables, "-S"});
    }
    return listing;
}

} // namespace

std::string FirstProblemText(const DoctorOptions& options) {
    const std::vector<CheckResult> results = RunDoctor(options);
    const CheckResult* problem = FirstProblem(results);
    if (!problem) {
        return {};
    }
    // Each template key goes through TranslateText; the fix goes on a second line only when the
    // problem has one.
    const Translate translate = [](std::string_view key) { return TranslateText(key); };
    std::string text = RenderText(problem->what, translate);
    if (!problem->fix.empty()) {
        text += "\n" + RenderText(problem->fix, translate);
    }
    return text;
}

// The adapters are gathered once, so the adapter check and the reverse-path check judge the same
// list. Setting checkPorts to false skips the bind probe.
std::vector<CheckResult> RunDoctor(const DoctorOptions& options) {
    const std::vector<LocalAdapter> adapters =
        options.loopback ? LoopbackAdapters() : EnumerateSystemAdapters();
    std::vector<CheckResult> results = CheckAdapters(adapters, options.loopback);
    if (options.checkPorts) {
        results.push_back(CheckPorts());
    }
    const PrivilegeFacts privileges = GatherPrivileges(options);
    results.push_back(CheckRawFramePrivilege(privileges));
    results.push_back(CheckFileServerPrivilege(privileges));
    // The timeout is copied into the default reader, so the lambda carries its own value instead
    // of a reference to options.
    const auto timeout = options.commandTimeout;
    const CommandReader read = options.readCommand
                                   ? options.readCommand
                                   : CommandReader([timeout](const std::vector<std::string>& argv) {
                                         return ReadCommandOutput(argv, timeout);
                                     });
    results.push_back(CheckFirewall(ReadFirewall(read)));
    results.push_back(CheckReversePath(adapters, options.loopback, options.procRoot));
    return results;
}

} // namespace cpe::doctor
