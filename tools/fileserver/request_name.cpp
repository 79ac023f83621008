/*
 * Keeps a requested file name inside the served folder in two stages. CheckRequestName judges the
 * text alone: its length, a leading slash, control characters and any ".." component. OpenBeneath
 * runs that check and then opens the name relative to the folder descriptor through openat2. It
 * opens twice: first as an O_PATH handle to check the file type, then for reading, and it accepts
 * only when both opens name the same inode. FromErrno turns each failure into a Refusal with a
 * TFTP error code and message.
 */
#include "request_name.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace cpe::fileserver {

namespace {

Refusal Access(std::string message) {
    return {ErrorCode::kAccessViolation, std::move(message)};
}

// Calls openat2 through syscall and retries only on EAGAIN, up to three tries. On failure it
// returns -1, with errno from the last try.
int OpenAt2(int rootFd, const std::string& name, std::uint64_t flags) {
    open_how how{};
    // openat2 refuses flags that O_PATH does not take, O_NOCTTY among them.
    how.flags = flags | O_CLOEXEC | ((flags & O_PATH) != 0 ? 0 : O_NOCTTY);
    // RESOLVE_BENEATH makes the lookup fail with EXDEV if it would leave rootFd, through ".." or
    // an absolute symlink. RESOLVE_NO_MAGICLINKS refuses /proc-style links.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = -1;
    // The kernel answers EAGAIN when a rename raced with the lookup; a few tries settle it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = static_cast<int>(syscall(SYS_openat2, rootFd, name.c_str(), &how, sizeof how));
        if (fd >= 0 || errno != EAGAIN) {
            break;
        }
    }
    return fd;
}

// A missing file maps to error 1, an escape or denied permission to error 2, and resource or
// unexpected errors to error 0 with the system text.
Refusal FromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return {ErrorCode::kFileNotFound, "File not found"};
    case EXDEV:
    case ELOOP:
        return Access("Access violation: the path leads out of the served folder");
    case EACCES:
    case EPERM:
        return Access("Access violation: permission denied");
    case ENAMETOOLONG:
        return Access("Access violation: file name too long");
    case ENOSYS:
        return {ErrorCode::kNotDefined, "This kernel cannot confine paths (openat2 is missing)"};
    case EMFILE:
    case ENFILE:
        return {ErrorCode::kNotDefined, "Server busy: too many open files"};
    default:
        return {ErrorCode::kNotDefined, std::string("Cannot open the file: ") + std::strerror(err)};
    }
}

} // namespace

std::optional<Refusal> CheckRequestName(std::string_view name) {
    if (name.size() > kMaxNameBytes) {
        return Access("Access violation: file name longer than 255 bytes");
    }
    // An empty name passes this check; ParseRequest already refuses empty file names.
    if (!name.empty() && name.front() == '/') {
        return Access("Access violation: absolute paths are refused");
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            return Access("Access violation: control characters in the file name");
        }
    }
    std::size_t start = 0;
    // The condition includes name.size(), so the last component is checked too. For "a/../b" the
    // components are "a", ".." and "b", and the second one refuses the name; "a/..b" and "..."
    // pass, since no component equals "..".
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return Access("Access violation: paths leading out of the served folder are refused");
        }
        start = end + 1;
    }
    return std::nullopt;
}

OpenedFile OpenBeneath(int rootFd, std::string_view name) {
    OpenedFile out;
    if (auto refusal = CheckRequestName(name)) {
        out.refusal = std::move(refusal);
        return out;
    }
    const std::string path(name);
    // Look first through an O_PATH handle: opening a device or a FIFO for reading can block or
    // act on the device, so only a regular file is opened for real, and it must be the same one.
    const UniqueFd probe(OpenAt2(rootFd, path, O_PATH));
    struct stat seen {};
    if (!probe.valid()) {
        out.refusal = FromErrno(errno);
        return out;
    }
    if (fstat(probe.get(), &seen) != 0) {
        out.refusal = FromErrno(errno);
        return out;
    }
    if (!S_ISREG(seen.st_mode)) {
        out.refusal = Access("Access violation: not a regular file");
        return out;
    }
    // O_NONBLOCK means that if a FIFO replaced the file since the probe, this open does not wait;
    // the inode comparison below then refuses it.
    UniqueFd file(OpenAt2(rootFd, path, O_RDONLY | O_NONBLOCK));
    struct stat opened {};
    if (!file.valid()) {
        out.refusal = FromErrno(errno);
        return out;
    }
    // The device and inode must match the probed file, so a swap between the two opens is refused.
    if (fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino) {
        out.refusal = Access("Access violation: the file changed while it was opened");
        return out;
    }
    out.fd = std::move(file);
    out.size = static_cast<std::uint64_t>(opened.st_size);
    return out;
}

} // namespace cpe::fileserver
