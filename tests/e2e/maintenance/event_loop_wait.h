#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <functional>

namespace cpe::e2e {

// Runs the event loop until `done`, calling `tick` every `every` (the page's driven timers);
// bounded by `timeout`.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                     const std::function<void()>& tick, std::chrono::milliseconds every) {
    QElapsedTimer clock;
    clock.start();
    qint64 next = every.count();
    while (clock.elapsed() < timeout.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) {
            return true;
        }
        if (tick && clock.elapsed() >= next) {
            tick();
            next += every.count();
        }
        QThread::msleep(20);
    }
    return done();
}

} // namespace cpe::e2e
