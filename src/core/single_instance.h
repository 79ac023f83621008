#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace cpe {

// Who holds the single-instance lock, as the holder tells it to whoever asks (cpe-cli doctor, a
// console or cpe-cli refused by it), so they can say what runs and how to stop it.
struct InstanceHolder {
    std::string program; // "cpe-assistant", "cpe-cli serve", ...
    long pid = 0;        // as the asker's kernel sees it; 0 when unknown
    std::string url;     // the agent's HTTP address, when it serves one
    std::string unit;    // the systemd unit it runs in ("korva-cpe-agent.service"), when it does
};

// "cpe-cli serve (pid 42, http://127.0.0.1:9798, korva-cpe-agent.service)"
std::string DescribeHolder(const InstanceHolder& holder);
// The command that stops it: "systemctl stop <unit>" for a service, else "kill <pid>".
std::string StopCommand(const InstanceHolder& holder);
// The systemd service this process runs in, from its cgroup; empty outside one.
std::string OwnServiceUnit(const std::string& cgroupFile = "/proc/self/cgroup");

// The one-console-per-network rule. The console owns the UDP ports 9785-9788, which belong to a
// network namespace, not to a user or a data folder; so the lock is an abstract unix socket bound
// under the instance name, which Linux scopes to the network namespace as well. A second console
// or cpe-cli in the same namespace is refused whoever starts it and whatever its --home; tests in
// separate namespaces run side by side. The system releases the name when the process ends,
// however it ends. The holder listens on the socket and answers every connection with what it
// is (SetHolder), then closes it.
class SingleInstanceLock {
public:
    static constexpr const char* kInstanceName = "Korva_CPEAssistant";

    explicit SingleInstanceLock(std::string name = kInstanceName);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // What this process tells askers once it holds the lock; may change while it is held (the
    // agent learns its port after binding it).
    void SetHolder(InstanceHolder self);
    InstanceHolder self() const;

    // True when this process now holds the lock; false when another process holds it
    // (anotherInstance(), and holder() when it said who it is) or the socket cannot be made
    // (error() says why).
    bool Acquire();
    bool held() const { return fd_ >= 0; }
    bool anotherInstance() const { return anotherInstance_; }
    const std::optional<InstanceHolder>& holder() const { return holder_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int fd_ = -1;
    int wake_ = -1; // eventfd that ends the answering thread
    bool anotherInstance_ = false;
    mutable std::mutex selfMutex_;
    InstanceHolder self_;
    std::optional<InstanceHolder> holder_;
    std::string error_;
    std::thread answering_;

    void Answer(); // the answering thread
};

// Asks the holder of the lock `name` who it is; empty when nobody answers within `timeoutMs`.
std::optional<InstanceHolder> QueryInstanceHolder(const std::string& name, int timeoutMs = 500);

} // namespace cpe
