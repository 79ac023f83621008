/*
 * Turns PrivilegeFacts into verdicts on two privileged acts: sending raw frames for the MAC scan,
 * and binding UDP port 69 for the firmware file server. Each check names the program's path,
 * falling back to its place under libexecDir when it is not installed. The fix offered is either a
 * setcap command or a reinstall.
 */
#include "doctor/doctor_checks.h"
#include "lang/language.h"

namespace cpe::doctor {
namespace {

// For a missing program, the path is where it belongs, for example "<libexecDir>/cpe-rawframe".
// Otherwise it is the path FindHelperProgram found.
std::string HelperPath(const PrivilegedProgram& program, const PrivilegeFacts& facts, const char* name) {
    return program.path.empty() ? (facts.libexecDir / name).string() : program.path.string();
}

} // namespace

CheckResult CheckRawFramePrivilege(const PrivilegeFacts& facts) {
    // When the process itself holds CAP_NET_RAW, the check passes before the helper is looked at,
    // so a missing helper goes unreported in that case.
    if (facts.processRawCapability) {
        return {CheckLevel::Pass,
                "privileges",
                {CPE_TR("the MAC scan may send raw frames (CAP_NET_RAW held)")},
                {}};
    }
    const std::string helper = HelperPath(facts.rawHelper, facts, kRawFrameHelper);
    // A missing raw-frame helper is a FAIL, whereas a missing file server is only a WARN.
    if (facts.rawHelper.path.empty()) {
        return {CheckLevel::Fail,
                "privileges",
                {CPE_TR("the MAC scan cannot send raw frames: its helper %1 is not installed"), {helper}},
                {CPE_TR("install the package again, or install from source with: %1"),
                 {"sudo cmake --install build"}}};
    }
    if (!facts.rawHelper.hasCapability) {
        return {CheckLevel::Fail,
                "privileges",
                {CPE_TR("the MAC scan cannot send raw frames: %1 lacks CAP_NET_RAW"), {helper}},
                {CPE_TR("run: %1"), {"sudo setcap cap_net_raw+ep " + helper}}};
    }
    return {CheckLevel::Pass,
            "privileges",
            {CPE_TR("the MAC scan may send raw frames through %1"), {helper}},
            {}};
}

CheckResult CheckFileServerPrivilege(const PrivilegeFacts& facts) {
    const std::string server = HelperPath(facts.fileServer, facts, kFileServerProgram);
    // The installation is checked first, so a process capability cannot hide a missing server.
    if (facts.fileServer.path.empty()) {
        return {CheckLevel::Warn,
                "privileges",
                {CPE_TR("the firmware file server %1 is not installed: upgrades cannot run"), {server}},
                {CPE_TR("install the package again, or install from source with: %1"),
                 {"sudo cmake --install build"}}};
    }
    // Any one of three things grants port 69: the process's CAP_NET_BIND_SERVICE, the server's
    // file capability, or an unprivileged port start of at most 69. For example, a start of 0 lets
    // anyone bind, while the default 1024 does not.
    if (facts.processBindCapability || facts.fileServer.hasCapability ||
        facts.unprivilegedPortStart <= kTftpPort) {
        return {
            CheckLevel::Pass, "privileges", {CPE_TR("the firmware file server may open UDP port 69")}, {}};
    }
    return {CheckLevel::Fail,
            "privileges",
            {CPE_TR("the firmware file server %1 lacks CAP_NET_BIND_SERVICE for UDP port 69"), {server}},
            {CPE_TR("run: %1"), {"sudo setcap cap_net_bind_service+ep " + server}}};
}

} // namespace cpe::doctor
