#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>

class QThread;

// One thread that runs tasks one at a time, first in first out. Any thread may post; the tasks
// run on the queue's own thread in the order they were posted.
class StorageQueue {
public:
    using Task = std::function<void()>;

    // Starts the thread. `atEnd` runs on it once stop() has let everything posted run.
    explicit StorageQueue(Task atEnd);
    ~StorageQueue();

    StorageQueue(const StorageQueue&) = delete;
    StorageQueue& operator=(const StorageQueue&) = delete;

    void post(Task task);
    // Blocks until every task posted so far has run.
    void drain();
    // Lets every task posted so far run, then `atEnd`, and ends the thread. Idempotent.
    void stop();

private:
    void runLoop();

    Task m_atEnd;
    QMutex m_mutex;
    QWaitCondition m_ready;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    QThread* m_thread = nullptr;
};
