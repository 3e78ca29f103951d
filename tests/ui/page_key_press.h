#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

// A key pressed and released as a hand (or a pedal) does, `gapMs` after the previous press made
// here. The window ignores a page key pressed within a pedal's bounce of the previous one, and
// QTest's own key clicks in a row come a millisecond apart: presses that are meant to count go
// through here. The clock starts far ahead of the application's, so presses made with QTest
// before or after these count as well.
inline void pressPageKey(QWindow* window, Qt::Key key, quint64 gapMs = 200) {
    static quint64 clock = quint64(1) << 40;
    clock += gapMs;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    press.setTimestamp(clock);
    QGuiApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    release.setTimestamp(clock);
    QGuiApplication::sendEvent(window, &release);
    QCoreApplication::processEvents();
}
