#include "ui_fixture.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/singletons.h"
#include "services/song_service.h"
#include "views/import_export.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

struct Store : ScreenStore {
    void put(const Song& song) {
        songDao.createSong(song);
        db.drain();
    }
    Song byId(const QString& id) {
        db.drain();
        auto pending = songDao.getSongById(id);
        pending.waitForFinished();
        return pending.result();
    }
    QUrl file(const QString& name) const { return QUrl::fromLocalFile(dir.filePath(name)); }
};

QByteArray bytesOf(const QUrl& url) {
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QUrl& url, const QByteArray& bytes) {
    QFile file(url.toLocalFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestImportExport : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void exportWritesTheRowsLoadedOnOpening();
    void importShowsItsReportAndFaults();
    void exportFailureIsShown();
    void fileName();
    void screen();
};

void TestImportExport::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestImportExport::exportWritesTheRowsLoadedOnOpening() {
    Store store;
    store.put(Song{"a", "A, \"the\"", "", "[C]\r\nla\nla", 1});
    store.put(Song{"b", "B", "Artist", "", 2});
    ImportExport screen(store.songs, store.navigator, store.snackBar);
    QElapsedTimer clock;
    clock.start();
    screen.start();

    // Before the load has finished, the file is empty.
    screen.exportTo(store.file("early.csv"));
    QCOMPARE(bytesOf(store.file("early.csv")), QByteArray());

    QTRY_VERIFY(screen.isLoadFinished());
    QVERIFY(clock.elapsed() >= 200);
    const QByteArray expected = "ID,SONG NAME,ARTIST NAME,SCORE\r\nb,B,Artist,\r\n"
                                "a,\"A, \"\"the\"\"\",,\"[C]\r\nla\nla\"";
    screen.exportTo(store.file("out.csv"));
    QCOMPARE(bytesOf(store.file("out.csv")), expected);

    // An import does not reload the rows: the next export still writes them as loaded.
    writeBytes(store.file("in.csv"), "ID\r\nb,B2,,\r\n,C,,");
    screen.importFrom(store.file("in.csv"));
    QTRY_COMPARE(store.byId("b").songName, QStringLiteral("B2"));
    QTRY_VERIFY(!screen.isImporting());
    screen.exportTo(store.file("out.csv"));
    QCOMPARE(bytesOf(store.file("out.csv")), expected);
    QVERIFY(store.snackBar.lastMessage().isEmpty());
}

void TestImportExport::importShowsItsReportAndFaults() {
    Store store;
    store.put(Song{"k", "Kept", "", "", 1});
    ImportExport screen(store.songs, store.navigator, store.snackBar);
    QSignalSpy changed(&screen, &ImportExport::importMessageChanged);
    QCOMPARE(screen.importMessage(), QString());

    writeBytes(store.file("in.csv"), "ID\nk,Kept 2,Me,\n,New,,\nshort");
    // The storage thread is held, so that the import is still running at the second press.
    auto released = std::make_shared<std::atomic<bool>>(false);
    store.db.run<void>(DatabaseProvider::Access::Read, QStringLiteral("hold"),
                       [released](QSqlDatabase&) {
                           while (!released->load())
                               QThread::msleep(1);
                       });
    screen.importFrom(store.file("in.csv"));
    // A second press while the import runs is ignored.
    screen.importFrom(store.file("missing.csv"));
    QVERIFY(screen.isImporting());
    released->store(true);
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(screen.importMessage(),
             QStringLiteral("2行目　更新　Kept 2 - Me\n3行目　新規　New - \n"
                            "ID,曲名,アーティスト名,楽譜の４列になってません。"));

    // A file that is not UTF-8 replaces the message and changes nothing.
    writeBytes(store.file("sjis.csv"), "ID\r\nk,\x8a\xfa,,\r\n");
    screen.importFrom(store.file("sjis.csv"));
    QTRY_COMPARE(changed.size(), 2);
    QVERIFY2(screen.importMessage().contains(QStringLiteral("Shift_JIS")),
             qPrintable(screen.importMessage()));
    QCOMPARE(store.byId("k").songName, QStringLiteral("Kept 2"));

    // After a fault, the next import shows its report again.
    screen.importFrom(store.file("in.csv"));
    QTRY_COMPARE(changed.size(), 3);
    QVERIFY(screen.importMessage().startsWith(QStringLiteral("2行目　更新　")));
}

void TestImportExport::exportFailureIsShown() {
    Store store;
    ImportExport screen(store.songs, store.navigator, store.snackBar);
    QSignalSpy posted(&store.snackBar, &SnackBarHost::messagePosted);
    const QString path = store.dir.filePath("missing-dir/out.csv");
    screen.exportTo(QUrl::fromLocalFile(path));
    QCOMPARE(posted.size(), 1);
    QVERIFY2(posted.first().at(0).toString().contains(path),
             qPrintable(posted.first().at(0).toString()));
    QCOMPARE(posted.first().at(1).toBool(), true);
}

void TestImportExport::fileName() {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString name = ImportExport::exportFileName();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const auto match =
        QRegularExpression(QStringLiteral("^verlume_songs_([1-9][0-9]{12})\\.csv$")).match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    const qint64 stamp = match.captured(1).toLongLong();
    QVERIFY(before <= stamp && stamp <= after);
}

// The screen as the window shows it, reached through the drawer's route.
void TestImportExport::screen() {
    STEP(openAppWindow(QSize(1200, 800)));

    navigator().replace(QStringLiteral("/import-export"));
    QQuickItem* page = nullptr;
    QTRY_VERIFY((page = m_stack->property("currentItem").value<QQuickItem*>()) &&
                page->objectName() == QStringLiteral("importExportScreen"));
    QTRY_VERIFY(!m_stack->property("busy").toBool());
    QCOMPARE(findItem(page, "appBarTitle")->property("text").toString(),
             QStringLiteral("IMPORT／EXPORT"));
    for (const auto& [name, text] :
         {std::pair{"exportHeading", "EXPORT"}, std::pair{"importHeading", "IMPORT"}}) {
        QQuickItem* heading = findItem(page, name);
        QVERIFY(heading);
        QCOMPARE(heading->property("text").toString(), QString::fromUtf8(text));
        QVERIFY(heading->property("font").value<QFont>().bold());
    }
    for (const auto& [name, text] :
         {std::pair{"exportButton", "ファイル保存"}, std::pair{"importButton", "ファイル読込"}}) {
        QQuickItem* button = findItem(page, name);
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), QString::fromUtf8(text));
        QVERIFY(button->isEnabled());
    }

    // The report is shown under the buttons, over as many lines as it holds.
    QTemporaryDir dir;
    const QString csv = dir.filePath("in.csv");
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ID\r\n,One,,\r\n,Two,,\r\n,Three,,");
    }
    auto* model = page->findChild<ImportExport*>(QStringLiteral("viewModel"));
    QVERIFY(model);
    model->importFrom(QUrl::fromLocalFile(csv));
    QQuickItem* message = findItem(page, "importMessage");
    QVERIFY(message);
    QTRY_VERIFY(message->property("lineCount").toInt() >= 3);
    QVERIFY(
        message->property("text").toString().endsWith(QStringLiteral("4行目　新規　Three - \n")));
    QQuickItem* importButton = findItem(page, "importButton");
    QVERIFY(message->mapToScene({0, 0}).y() >
            importButton->mapToScene({0, importButton->height()}).y());

    // The music note leads back to the song list, as the only page.
    clickItem(m_window, findItem(page, "homeAction"));
    QTRY_VERIFY(m_stack->property("currentItem").value<QQuickItem*>()->objectName() ==
                QStringLiteral("homeScreen"));
    QTRY_COMPARE(m_stack->property("depth").toInt(), 1);
}

QTEST_MAIN(TestImportExport)
#include "tst_import_export.moc"
