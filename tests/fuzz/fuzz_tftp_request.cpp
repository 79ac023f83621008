// Feeds arbitrary datagrams to the file server's request and reply parsers and, for requests
// that parse, to the name check, the confined open, the option negotiation and the event and log
// lines, as the request port does. The served folder holds a file, a subfolder, a symlink out of
// the folder and one up to its parent: whatever opens must lie inside the folder.
#include "EventOutput.h"
#include "request_name.h"
#include "tftp_options.h"
#include "tftp_packet.h"
#include "unit/lang/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

namespace {

struct ServedFolder {
    cpe::test::TempDir folder;
    std::filesystem::path path = std::filesystem::canonical(folder.path());
    int fd = -1;
    ServedFolder() {
        folder.Write("firmware.bin", "firmware");
        folder.Write("sub/notes.txt", "notes");
        std::filesystem::create_symlink("/etc", path / "out");
        std::filesystem::create_symlink("..", path / "sub" / "up");
        fd = ::open(path.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    }
    ~ServedFolder() { ::close(fd); }
};

const ServedFolder& Folder() {
    static const ServedFolder folder;
    return folder;
}

cpe::fileserver::EventOutput& Output() {
    static const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    static cpe::fileserver::EventOutput output(sink, sink);
    return output;
}

bool InsideFolder(int fd) {
    std::error_code ec;
    const auto opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    const std::string root = Folder().path.string() + "/";
    return !ec && opened.string().compare(0, root.size(), root) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cpe::fileserver;
    const std::span<const std::uint8_t> datagram(data, size);
    volatile std::size_t sink = 0;
    const Reply reply = ParseReply(datagram);
    sink = sink + reply.message.size();
    const RequestParse parsed = ParseRequest(datagram);
    if (parsed.kind != RequestParse::Kind::kRead) {
        return 0;
    }
    if (parsed.request.file.empty() || parsed.request.options.size() > kMaxOptions) {
        __builtin_trap(); // the parser promised neither
    }
    const auto refusal = CheckRequestName(parsed.request.file);
    sink = sink + (refusal ? refusal->message.size() : 0);
    const std::string& file = parsed.request.file;
    if (!refusal) {
        OpenedFile opened = OpenBeneath(Folder().fd, file);
        if (opened.fd.valid() && !InsideFolder(opened.fd.get())) {
            __builtin_trap(); // a name led out of the served folder
        }
        if (opened.refusal) {
            sink = sink + BuildError(opened.refusal->code, opened.refusal->message).size();
        }
    }
    Output().Log("request for " + EventOutput::Printable(file));
    Output().Started("127.0.0.1:1069", file, size);
    Output().Failed("127.0.0.1:1069", file, 1, file, 0, size);
    const std::uint64_t fileSize = size > 0 ? data[0] * 100003ULL : 0;
    const Negotiation n = NegotiateOptions(parsed.request.options, parsed.request.mode, fileSize);
    if (!n.refusal && (n.options.blockSize < kMinBlockSize || n.options.blockSize > kMaxBlockSize)) {
        __builtin_trap();
    }
    sink = sink + BuildOack(n.acknowledged).size();
    return 0;
}
