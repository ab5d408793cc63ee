#pragma once

// Runs the event loop until a condition holds, bounded, so a notification that
// never comes fails the test instead of hanging it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace korva::test {

// Runs the event loop until `done` holds or `seconds` have passed.
inline bool RunEventsUntil(const std::function<bool()>& done, double seconds = 10) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a while, for checking that nothing more arrives.
inline void RunEventsFor(double seconds) {
    RunEventsUntil([] { return false; }, seconds);
}

}  // namespace korva::test
