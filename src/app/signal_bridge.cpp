/*
 * Carries SIGINT and SIGTERM from the handler to the Qt event loop over a socket pair. The handler
 * writes one byte to one end, and a QSocketNotifier on the other end wakes OnReadable, which emits
 * the signal number.
 */
#include "app/signal_bridge.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cpe {
namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

} // namespace

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
    // Only one bridge installs at a time: a second one, or a failed socketpair, leaves notifier_
    // null and installed() false.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalBridge::OnReadable);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

SignalBridge::~SignalBridge() {
    if (notifier_) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void SignalBridge::OnReadable() {
    unsigned char byte = 0;
    // The socket is non-blocking, so the loop drains every pending byte and ends when read stops
    // returning one.
    while (::read(g_pipe[1], &byte, 1) == 1) {
        emit terminationRequested(byte);
    }
}

} // namespace cpe
