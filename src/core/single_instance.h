#pragma once

#include <string>

namespace cpe {

// The one-console-per-network rule. The console owns the UDP ports 9785-9788, which belong to a
// network namespace, not to a user or a data folder; so the lock is an abstract unix socket bound
// under the instance name, which Linux scopes to the network namespace as well. A second console
// or cpe-cli in the same namespace is refused whoever starts it and whatever its --home; tests in
// separate namespaces run side by side. The system releases the name when the process ends,
// however it ends.
class SingleInstanceLock {
public:
    static constexpr const char* kInstanceName = "Korva_CPEAssistant";

    explicit SingleInstanceLock(std::string name = kInstanceName);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock; false when another process holds it
    // (anotherInstance()) or the socket cannot be made (error() says why).
    bool Acquire();
    bool held() const { return fd_ >= 0; }
    bool anotherInstance() const { return anotherInstance_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int fd_ = -1;
    bool anotherInstance_ = false;
    std::string error_;
};

} // namespace cpe
