/*
 * Hands tasks from posting threads to one worker: post() appends under the mutex, and runLoop()
 * takes the whole queue at once and runs it unlocked. stop() lets the loop empty the queue before
 * it ends.
 */
#include "db/storage_queue.h"

#include <QSemaphore>
#include <QThread>

StorageQueue::StorageQueue(Task atEnd)
    : m_atEnd(std::move(atEnd)) {
    m_thread = QThread::create([this] { runLoop(); });
    m_thread->setObjectName(QStringLiteral("storage"));
    m_thread->start();
}

StorageQueue::~StorageQueue() {
    stop();
}

void StorageQueue::post(Task task) {
    bool wasEmpty = false;
    {
        QMutexLocker lock(&m_mutex);
        wasEmpty = m_tasks.empty();
        m_tasks.push_back(std::move(task));
    }
    // The worker sleeps only while the queue is empty, so later posts need no wake.
    if (wasEmpty)
        m_ready.wakeOne();
}

// Must not be called on the worker itself or after stop(): the release would never run.
void StorageQueue::drain() {
    QSemaphore done;
    post([&done] { done.release(); });
    done.acquire();
}

void StorageQueue::stop() {
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
    }
    m_ready.wakeOne();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void StorageQueue::runLoop() {
    std::deque<Task> batch;
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            while (m_tasks.empty() && !m_stopping)
                m_ready.wait(&m_mutex);
            if (m_tasks.empty())
                break; // stopping, and everything posted has run
            batch.swap(m_tasks);
        }
        for (const Task& task : batch)
            task();
        batch.clear();
    }
    if (m_atEnd)
        m_atEnd();
}
