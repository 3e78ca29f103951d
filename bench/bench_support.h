/*
 * Times repeated runs of some work and keeps the best and the median.
 */
#pragma once

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>

// Best and median wall time of repeated runs, in milliseconds.
struct Figures {
    double best = 0;
    double median = 0;
};

inline Figures measure(int runs, const std::function<void()>& work) {
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Needs at least one run; of 7 sorted times the median is times[3].
    return {times.front(), times[times.size() / 2]};
}
