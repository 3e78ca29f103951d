#pragma once

// The application's window for the screen benchmarks, over a fresh test-mode database.

#include "app/app_context.h"
#include "app/ui_helpers.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>

#include <functional>
#include <memory>

namespace BenchWindow {

// Waits until `done` holds, at most `ms`, handling events meanwhile.
template <typename Done> bool waitFor(Done done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Resident set size in MiB, from the kernel's own account.
inline double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// The services over an empty database in the test-mode data folder, so that the user's own
// stays out of it.
inline std::unique_ptr<AppServices> startEmpty() {
    QCoreApplication::setApplicationName(QStringLiteral("Verlume"));
    QStandardPaths::setTestModeEnabled(true);
    auto services = std::make_unique<AppServices>(AppServices::Options{});
    const QString path = services->databaseProvider().filePath();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    return services;
}

// A playlist of `count` songs, "bench-song-0" first, song i holding `source(i)`; every third
// song is kept a key apart. Returns when everything is stored.
inline void createPlaylist(AppServices& services, const QString& playlistId, int count,
                           const std::function<QString(int)>& source) {
    services.playlistDao().createPlaylist(Playlist{playlistId, QStringLiteral("Bench set"), 1});
    for (int i = 0; i < count; ++i) {
        const QString songId = QStringLiteral("bench-song-%1").arg(i);
        services.songDao().createSong(Song{songId, QStringLiteral("Song %1").arg(i),
                                           QStringLiteral("Artist %1").arg(i % 7), source(i),
                                           i + 1});
        services.relateSongToPlaylistDao().createRelation(
            RelateSongToPlaylist{songId, playlistId, i % 3, count - i});
    }
    services.drain();
}

// The main window as the application shows it.
class Window {
public:
    explicit Window(AppServices& services) {
        UiSetup::prepareApplication();
        UiSetup::prepareEngine(m_engine);
        m_app = &AppContext::install(m_engine, services);
        m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
        if (m_engine.rootObjects().isEmpty())
            return;
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
        m_stack = m_window ? m_window->findChild<QQuickItem*>(QStringLiteral("stack")) : nullptr;
    }

    bool isLoaded() const { return m_stack != nullptr; }
    Navigator& navigator() const { return *m_app->navigator(); }
    QQuickWindow* window() const { return m_window; }
    // True while a screen transition runs.
    bool isBusy() const { return m_stack->property("busy").toBool(); }
    int depth() const { return m_stack->property("depth").toInt(); }

    // The view-model of the screen on top, when it is a `Screen`.
    template <typename Screen> Screen* current() const {
        auto* page = m_stack->property("currentItem").value<QQuickItem*>();
        return page ? page->findChild<Screen*>() : nullptr;
    }

private:
    QQmlApplicationEngine m_engine;
    AppContext* m_app = nullptr;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_stack = nullptr;
};

} // namespace BenchWindow
