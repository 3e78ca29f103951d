/*
 * Plays one sync conflict end to end: two files holding the same song id go into a temporary
 * folder, the folder is synced into a fresh store, and the main window is then loaded over that
 * store and clicked. The sync is waited for before the QML loads. At the end the engine goes
 * first, then queued writes are run out while the services still live.
 */
#include "ui_fixture.h"

#include "sync/library_folder.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

namespace {

void putFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The id is taken by value so the coroutine keeps its own copy across the suspension; the service
// is only referenced and must outlive the task.
QCoro::Task<Song> songById(SongService& songs, QString id) {
    auto pending = songs.getSongById(id);
    co_return co_await pending;
}

} // namespace

// The conflict bar on the real window: it names the song, and keeping the other version takes it
// into the library and lets the bar go.
class TestSyncConflictBar : public QObject {
    Q_OBJECT

private slots:
    void keepsTheOtherVersion() {
        QStandardPaths::setTestModeEnabled(true);
        UiSetup::prepareApplication();
        // Declared before the services and the library, so both directories are removed only after
        // those are destroyed.
        QTemporaryDir home, folder;
        AppServices services({.databaseDirectory = home.filePath(QStringLiteral("data")),
                              .localStoreDirectory = home.filePath(QStringLiteral("documents"))});
        const QString id = QStringLiteral("11111111-2222-3333-4444-555555555555");
        putFile(
            folder.filePath(QStringLiteral("songs/Blue Moon.cho")),
            QStringLiteral("{title: Blue Moon}\n{x_verlume_id: %1}\n[C]\nmine\n").arg(id).toUtf8());
        // Same id as the file above, but "theirs" instead of "mine": that word later tells which
        // version the library holds.
        putFile(folder.filePath(
                    QStringLiteral("songs/Blue Moon.sync-conflict-20270101-120000-ABCDEF7.cho")),
                QStringLiteral("{title: Blue Moon}\n{x_verlume_id: %1}\n[F]\ntheirs\n")
                    .arg(id)
                    .toUtf8());
        LibraryFolder library(services, home.filePath(QStringLiteral("data/library-folder.json")));
        library.setDelays(20, 20);
        library.setFolder(folder.path());
        QCoro::waitFor(library.syncNow());

        auto engine = std::make_unique<QQmlApplicationEngine>();
        UiSetup::prepareEngine(*engine);
        AppContext::install(*engine, services).setLibraryFolder(&library);
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
        QVERIFY(!engine->rootObjects().isEmpty());
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QQuickItem* text = nullptr;
        QTRY_VERIFY((text = findItem(window, QStringLiteral("syncConflictText"))));
        QVERIFY(text->property("text").toString().contains(QStringLiteral("「Blue Moon」")));
        clickItem(window, findItem(window, QStringLiteral("syncConflictKeepOther")));
        // findItem passes over invisible items, so a hidden bar counts as gone.
        QTRY_VERIFY(!findItem(window, QStringLiteral("syncConflictBar")));
        // Each try reads the song again, since the click only starts the change.
        QTRY_VERIFY(QCoro::waitFor(songById(services.songService(), id))
                        .source.contains(QStringLiteral("theirs")));
        engine.reset();
        settle(services.databaseProvider());
    }
};

QTEST_MAIN(TestSyncConflictBar)
#include "tst_sync_conflict_bar.moc"
