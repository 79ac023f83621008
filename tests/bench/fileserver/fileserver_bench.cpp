// Throughput and memory of cpe-fileserver beside Debian's in.tftpd (tftpd-hpa), both on
// loopback in the same run, with the same client: 1 and 10 concurrent downloads of an 8 MiB file
// at blksize 1468. Start inside a private namespace:
//   scripts/netns-run build/bench/fileserver_bench [--rounds N] [--tftpd PATH]
#include "SimProcess.h"
#include "child_lifetime.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef CPE_FILESERVER_PATH
#define CPE_FILESERVER_PATH "cpe-fileserver"
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kFileBytes = 8 * 1024 * 1024;
constexpr int kBlockSize = 1468;
constexpr std::uint16_t kOurPort = 7069;
constexpr std::uint16_t kPeerPort = 7070;
// Fetch gives up after this many one-second polls in a row that receive nothing.
constexpr int kSilentLimit = 5;

// One download, the bytes counted and not kept: the bench's own lean client.
std::uint64_t Fetch(std::uint16_t port, const std::string& file) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(port);
    // Opcode 1 (read request) in two bytes, then the file name, the mode and the blksize and tsize
    // options, each ending in a zero byte.
    std::string rrq("\0\1", 2);
    rrq += file + '\0' + "octet" + '\0' + "blksize" + '\0' + std::to_string(kBlockSize) + '\0' + "tsize" +
           '\0' + "0" + '\0';
    // The packet to send again on a silent poll: first the request, then the most recent
    // acknowledgement.
    std::vector<std::uint8_t> last(rrq.begin(), rrq.end());
    std::vector<std::uint8_t> buf(65536);
    std::uint64_t bytes = 0;
    std::uint16_t expect = 1;
    // The default block size applies until an option acknowledgement arrives.
    std::size_t block = 512;
    int silent = 0;
    sendto(fd, last.data(), last.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    while (silent < kSilentLimit) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) {
            ++silent;
            sendto(fd, last.data(), last.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
            continue;
        }
        silent = 0;
        socklen_t len = sizeof server;
        // recvfrom overwrites `server` with the sender's address, so every later send goes to the
        // port the reply came from.
        const ssize_t n = recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&server), &len);
        if (n < 4) {
            continue;
        }
        // TFTP opcodes: 3 is data, 5 is an error and 6 is an option acknowledgement.
        const int op = buf[1];
        const std::uint16_t num = static_cast<std::uint16_t>(buf[2] << 8 | buf[3]);
        // An error ends the loop, and the download counts as 0 bytes.
        if (op == 5) {
            break;
        }
        // The option acknowledgement is not parsed: the block size is taken to be kBlockSize, and
        // the reply is acknowledgement number 0.
        if (op == 6) {
            block = kBlockSize;
            last = {0, 4, 0, 0};
        } else if (op == 3) {
            // The block number just received is acknowledged even when it is a repeat; only the
            // expected block adds bytes.
            last = {0, 4, buf[2], buf[3]};
            if (num == expect) {
                ++expect;
                bytes += static_cast<std::size_t>(n) - 4;
                // A short block ends the transfer. The 8 MiB file is 5714 full blocks of 1468
                // bytes followed by one of 456 bytes.
                if (static_cast<std::size_t>(n) - 4 < block) {
                    sendto(fd, last.data(), last.size(), 0, reinterpret_cast<sockaddr*>(&server),
                           sizeof server);
                    close(fd);
                    return bytes;
                }
            }
        }
        // Every packet gets an answer, including repeats, so a lost acknowledgement is made good
        // by the next one.
        sendto(fd, last.data(), last.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    }
    close(fd);
    // The silence limit was reached or an error arrived, so the download counts as failed.
    return 0;
}

// The text of a /proc file; empty when the process is gone (it may end while we read).
std::string ProcText(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) {
        return {};
    }
    char buf[4096];
    // Reads one buffer of at most 4095 bytes; the short status and stat files are all that is
    // needed from it.
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n);
}

long RssKb(pid_t pid) {
    const std::string status = ProcText(pid, "status");
    const auto at = status.find("VmRSS:");
    // atol skips the blanks after the label and reads the kB figure; a process with no VmRSS line
    // counts as 0.
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Declared early because TreeRssKb records child CPU before the definition below.
double CpuSeconds(pid_t pid);

// Resident memory of a process and all its children (in.tftpd forks one per transfer); records
// the CPU time of each child last seen in `childCpu`, as the children are not waited for.
long TreeRssKb(pid_t root, std::map<pid_t, double>* childCpu = nullptr) {
    long total = RssKb(root);
    DIR* d = opendir("/proc");
    // Non-numeric entries of /proc give 0 from atol and are skipped.
    while (dirent* e = d ? readdir(d) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        if (pid <= 0) {
            continue;
        }
        const std::string stat = ProcText(pid, "stat");
        // The last ')' closes the command name, which may itself contain spaces or parentheses;
        // the state and then the parent pid follow it.
        const auto close = stat.rfind(')');
        int ppid = 0;
        char state = 0;
        if (close != std::string::npos &&
            std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == root) {
            total += RssKb(pid);
            if (childCpu != nullptr) {
                (*childCpu)[pid] = CpuSeconds(pid);
            }
        }
    }
    if (d) {
        closedir(d);
    }
    return total;
}

// CPU seconds of a process, its threads and its children that ended and were waited for.
double CpuSeconds(pid_t pid) {
    const std::string stat = ProcText(pid, "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // Fields after the name: state(3) ... utime(14) stime(15) cutime(16) cstime(17).
    std::istringstream in(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 17 && in >> field; ++i) {
        if (i >= 14) {
            ticks += std::stod(field);
        }
    }
    // For example, 250 ticks at 100 ticks per second is 2.5 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One measured round: the wall time, the server CPU, the throughput, the peak memory of the
// process tree, and whether every download was complete.
struct Run {
    double seconds = 0;
    double cpu = 0;
    double mibPerSecond = 0;
    long peakRssKb = 0;
    bool ok = true;
};

Run Measure(pid_t server, std::uint16_t port, int clients) {
    std::atomic<bool> done{false};
    // Sampled once before the sampler starts, so peak is never left at 0.
    long peak = TreeRssKb(server);
    std::map<pid_t, double> childCpu;
    // Samples every 10 ms until done; peak and childCpu are read by this thread only after join.
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak, TreeRssKb(server, &childCpu));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::vector<std::uint64_t> got(static_cast<std::size_t>(clients));
    const double cpuBefore = CpuSeconds(server);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] { got[static_cast<std::size_t>(i)] = Fetch(port, "fw.bin"); });
    }
    for (auto& t : threads) {
        t.join();
    }
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Set after the clock stops, so sampling covers the whole transfer.
    done = true;
    sampler.join();
    r.cpu = CpuSeconds(server) - cpuBefore;
    // Adds the last-seen CPU of each child, because forked children that end without being waited
    // for are missing from the server's own counters.
    for (const auto& [pid, cpu] : childCpu) {
        r.cpu += cpu;
    }
    for (auto b : got) {
        // A round is ok only if every client received exactly kFileBytes.
        r.ok = r.ok && b == kFileBytes;
    }
    // For example, 10 clients finishing in 2 s is 8 × 10 / 2 = 40 MiB/s.
    r.mibPerSecond = static_cast<double>(kFileBytes) * clients / (1024.0 * 1024.0) / r.seconds;
    r.peakRssKb = peak;
    return r;
}

pid_t StartPeer(const std::string& tftpd, const std::filesystem::path& dir) {
    // Foreground (-L), IPv4 (-4), chrooted to the folder (-s), staying the namespace's root user.
    // Its name lookup finds no address for "127.0.0.1" in a namespace with only loopback up, so it
    // listens on every address of the namespace, which is loopback alone.
    const std::string addr = ":" + std::to_string(kPeerPort);
    const pid_t pid = cpe::e2e::ForkBoundChild();
    if (pid == 0) {
        execl(tftpd.c_str(), tftpd.c_str(), "-L", "-4", "-a", addr.c_str(), "-u", "root", "-s", dir.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit avoids running the parent's exit handlers in the
        // child.
        _exit(127);
    }
    return pid;
}

// Takes the upper middle of an even count: {1, 2, 3, 4} gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::string tftpd = "/usr/sbin/in.tftpd";
    // Options are read in flag–value pairs. An unknown flag is skipped together with its value,
    // and a lone trailing argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            // A non-number gives 0 from atoi and is raised to 1.
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--tftpd") == 0) {
            tftpd = argv[i + 1];
        }
    }
    char tmpl[] = "/tmp/cpe-fs-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        return 1;
    }
    const std::filesystem::path dir = tmpl;
    // Mode 0755 on the folder.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec |
                                          std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
    {
        std::ofstream out(dir / "fw.bin", std::ios::binary);
        std::vector<char> data(kFileBytes);
        for (std::size_t i = 0; i < data.size(); ++i) {
            // A fixed non-constant pattern, truncated to char, so the file is not all one byte.
            data[i] = static_cast<char>(i * 131 + 7);
        }
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    cpe::e2e::SimProcess ours(CPE_FILESERVER_PATH);
    std::string why;
    if (!ours.Start(
            {"--directory", dir.string(), "--port", std::to_string(kOurPort), "--address", "127.0.0.1"},
            std::chrono::seconds(10), why)) {
        std::fprintf(stderr, "cpe-fileserver: %s\n", why.c_str());
        return 1;
    }
    // Without an executable in.tftpd, only cpe-fileserver is measured.
    const bool havePeer = access(tftpd.c_str(), X_OK) == 0;
    const pid_t peer = havePeer ? StartPeer(tftpd, dir) : -1;
    if (!havePeer) {
        std::fprintf(stderr, "%s not found (package tftpd-hpa): measuring cpe-fileserver alone\n",
                     tftpd.c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // in.tftpd prints no ready line
    // Warm the page cache and both servers once.
    Fetch(kOurPort, "fw.bin");
    // The result of the warm-up fetch from cpe-fileserver is ignored; only the peer's is checked.
    if (havePeer && Fetch(kPeerPort, "fw.bin") != kFileBytes) {
        std::fprintf(stderr, "in.tftpd did not serve the file\n");
    }

    std::printf("%-15s %7s %9s %9s %14s %13s\n", "server", "clients", "MiB/s", "seconds", "CPU s/80 MiB",
                "peak RSS MiB");
    for (int clients : {1, 10}) {
        std::vector<double> oursRate, peerRate, oursSec, peerSec, oursCpu, peerCpu;
        long oursRss = 0, peerRss = 0;
        bool ok = true;
        // Each round measures cpe-fileserver and then the peer, one after the other.
        for (int r = 0; r < rounds; ++r) {
            const Run a = Measure(ours.Pid(), kOurPort, clients);
            oursRate.push_back(a.mibPerSecond);
            oursSec.push_back(a.seconds);
            // Each client moves 8 MiB, so scaling by 10/clients gives CPU per 80 MiB: a factor of
            // 10 for 1 client and 1 for 10 clients.
            oursCpu.push_back(a.cpu * 10 / clients);
            // Memory is the maximum over all rounds, while the other columns are medians.
            oursRss = std::max(oursRss, a.peakRssKb);
            ok = ok && a.ok;
            if (havePeer) {
                const Run b = Measure(peer, kPeerPort, clients);
                peerRate.push_back(b.mibPerSecond);
                peerSec.push_back(b.seconds);
                peerCpu.push_back(b.cpu * 10 / clients);
                peerRss = std::max(peerRss, b.peakRssKb);
                ok = ok && b.ok;
            }
        }
        std::printf("%-15s %7d %9.1f %9.3f %14.2f %13.1f\n", "cpe-fileserver", clients, Median(oursRate),
                    Median(oursSec), Median(oursCpu), oursRss / 1024.0);
        if (havePeer) {
            std::printf("%-15s %7d %9.1f %9.3f %14.2f %13.1f\n", "in.tftpd", clients, Median(peerRate),
                        Median(peerSec), Median(peerCpu), peerRss / 1024.0);
        }
        if (!ok) {
            std::printf("  (some downloads were incomplete)\n");
        }
    }
    if (havePeer) {
        // The peer is ended and then reaped with waitpid.
        kill(peer, SIGTERM);
        waitpid(peer, nullptr, 0);
    }
    ours.Stop();
    // Removes the temporary folder and the test file.
    std::filesystem::remove_all(dir);
    return 0;
}
