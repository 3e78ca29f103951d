#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Event-loop waits for the tools that drive the window and take pictures of it.
namespace ToolWait {

// Runs the event loop until `ready` holds; false after `ms`.
inline bool waitFor(const std::function<bool()>& ready, int ms = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Lets animations (a screen sliding in, a dialog opening) come to their end.
inline void settle(int ms = 700) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace ToolWait
