/*
 * Drives the import and export screen end to end: its CSV export and import, the import of song
 * files and the ChordPro export to a folder. The cases up to the last two build a throwaway store,
 * hand its app object to a bare screen object, and check the files written, the songs stored and
 * the messages shown. Imports and the ChordPro export finish later, so those checks poll or wait
 * for a signal, while a CSV export can be checked right after the call. Rows for a CSV export come
 * from an earlier load, so a case that compares them first waits for that load. The closing case
 * goes through the real window and its dialogs.
 */
#include "ui_fixture.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/song_csv_transfer.h"
#include "services/song_service.h"
#include "util/app_language.h"
#include "views/import_export.h"

#include <QDateTime>
#include <QDir>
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

#include <sys/stat.h>

// Refers to the QML module's plugin class by name, so that a statically linked module is kept by
// the linker and registered before the engine looks for it.
Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// A store of its own for each test, so no song, file or message is carried from one test to the
// next. Writes are queued: put() drains the queue before it returns, and byId() drains it before
// reading, so that a test sees the effect of what it has just asked for.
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

// A file that cannot be opened yields a marker instead of an empty array, so a comparison with an
// empty array passes only if the file exists and holds nothing.
QByteArray bytesOf(const QUrl& url) {
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly truncates, so earlier contents are replaced in full. The bytes are
// flushed and the file closed when the local QFile goes out of scope, so the screen can read the
// whole file as soon as this returns.
void writeBytes(const QUrl& url, const QByteArray& bytes) {
    QFile file(url.toLocalFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Holds the storage thread with a job that waits until released: on release(), or on every way
// out of the test, so that a failing check fails at once instead of leaving the queue blocked.
class HeldStorage {
public:
    // The job captures its own copy of the shared pointer, so the flag outlives this object if the
    // job is still polling when the object is destroyed. The constructor only queues the job and
    // does not wait for it to begin; work queued afterwards waits behind it.
    explicit HeldStorage(DatabaseProvider& db) {
        db.run<void>(DatabaseProvider::Access::Read, QStringLiteral("hold"),
                     [released = m_released](QSqlDatabase&) {
                         while (!released->load())
                             QThread::msleep(1);
                     });
    }
    ~HeldStorage() { release(); }
    // A copy would share the flag, and destroying that copy would release the storage thread while
    // the original is still meant to hold it.
    HeldStorage(const HeldStorage&) = delete;
    HeldStorage& operator=(const HeldStorage&) = delete;

    void release() { m_released->store(true); }

private:
    // Initialized here so that it exists before the constructor body runs, where the job's lambda
    // copies it.
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() first. The
// expected texts are mostly Japanese, so a test that changes the language must put it back for the
// ones after it.
class TestImportExport : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void exportWritesTheRowsLoadedOnOpening();
    void openingWritesNothing();
    void importShowsItsReportAndFaults();
    void exportFailureIsShown();
    void saveDialogAnswers_data();
    void saveDialogAnswers();
    void importCanBeCancelledBetweenRuns();
    void specialFileImportIsRefused();
    void songFilesImportShowsEachFile();
    void chordProExportAsksBeforeReplacing();
    void openQuestionsFollowTheLanguage();
    void fileName();
    void screen();
};

void TestImportExport::initTestCase() {
    // Sends QStandardPaths to its test locations, so that a run does not touch the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestImportExport::exportWritesTheRowsLoadedOnOpening() {
    Store store;
    store.put(Song{"a", "A, \"the\"", "", "[C]\r\nla\nla", 1});
    store.put(Song{"b", "B", "Artist", "", 2});
    ImportExport screen;
    screen.setApp(&store.app);
    QElapsedTimer clock;
    clock.start();
    screen.start();

    // Before the load has finished, the file is empty.
    screen.exportTo(store.file("early.csv"));
    // The export before the load neither waits nor fails: the file is created with no bytes, not
    // even the header line.
    QCOMPARE(bytesOf(store.file("early.csv")), QByteArray());

    QTRY_VERIFY(screen.isLoadFinished());
    // The clock was started just before start(), so this checks that the load is not reported as
    // finished sooner than 200 ms after opening.
    QVERIFY(clock.elapsed() >= 200);
    // Song b, stored with 2, comes before a, stored with 1. A field with a quote or a line break
    // is put in quotes and its inner quotes are doubled, so A, "the" becomes "A, ""the""". The
    // markup keeps its mix of CRLF and LF, an empty artist leaves nothing between the commas, and
    // no line break follows the last record.
    const QByteArray expected = "ID,SONG NAME,ARTIST NAME,SCORE\r\nb,B,Artist,\r\n"
                                "a,\"A, \"\"the\"\"\",,\"[C]\r\nla\nla\"";
    screen.exportTo(store.file("out.csv"));
    QCOMPARE(bytesOf(store.file("out.csv")), expected);

    // An import does not reload the rows: the next export still writes them as loaded.
    writeBytes(store.file("in.csv"), "ID\r\nb,B2,,\r\n,C,,");
    // The first record carries the id b and renames that song to B2; the second has no id and
    // stands for a new song. The store therefore really differs from the loaded rows when the
    // export is repeated.
    screen.importFrom(store.file("in.csv"));
    QTRY_COMPARE(store.byId("b").songName, QStringLiteral("B2"));
    // The renamed song can be visible before the import has ended, so the end is awaited
    // separately before exporting again.
    QTRY_VERIFY(!screen.isImporting());
    screen.exportTo(store.file("out.csv"));
    QCOMPARE(bytesOf(store.file("out.csv")), expected);
    QVERIFY(store.snackBar.lastMessage().isEmpty());
}

namespace {
// The bytes this process has handed to write calls so far, to any file.
qint64 bytesWrittenByProcess() {
    // On Linux the wchar line counts bytes passed to write calls, whether or not they have reached
    // the disk. Without that file or line the result is -1, which the caller rejects before it
    // measures anything.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read in one go and then split. The
    // prefix "wchar:" is six characters long, so mid(6) of "wchar: 4096" leaves " 4096", which is
    // trimmed and converted.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
} // namespace

// Opening the screen loads the rows it would export but writes them nowhere: not into a
// temporary file, not anywhere else, until the user asks for the export.
void TestImportExport::openingWritesNothing() {
    Store store;
    const QString markup = QString(QStringLiteral("[C]la la la\n")).repeated(1000); // 12 KB
    for (int i = 0; i < 100; ++i)
        store.songDao.createSong(Song{QString::number(i), QStringLiteral("Song"), {}, markup, i});
    // The hundred songs must be stored before the first reading of the counter; otherwise the
    // database's own writes would count as the screen's.
    store.db.drain();
    const qint64 before = bytesWrittenByProcess();
    QVERIFY(before >= 0);
    ImportExport screen;
    screen.setApp(&store.app);
    screen.start();
    QTRY_VERIFY(screen.isLoadFinished());
    const qint64 written = bytesWrittenByProcess() - before;
    // The songs hold 100 × 12,000 = 1,200,000 bytes of markup. The limit of 100,000 leaves room
    // for small unrelated writes but is far below a single copy of the rows. The size check that
    // follows proves that the rows were loaded at all.
    QVERIFY2(written < 100 * 1000, qPrintable(QString::number(written)));
    QVERIFY(screen.csvRows().size() > 100 * 12000);

    screen.exportTo(store.file("out.csv"));
    QCOMPARE(bytesOf(store.file("out.csv")), screen.csvRows());
}

void TestImportExport::importShowsItsReportAndFaults() {
    Store store;
    store.put(Song{"k", "Kept", "", "", 1});
    ImportExport screen;
    screen.setApp(&store.app);
    QSignalSpy changed(&screen, &ImportExport::importMessageChanged);
    QCOMPARE(screen.importMessage(), QString());

    writeBytes(store.file("in.csv"), "ID\nk,Kept 2,Me,\n,New,,\nshort");
    // The storage thread is held, so that the import is still running at the second press.
    HeldStorage held(store.db);
    screen.importFrom(store.file("in.csv"));
    // A second press while the import runs is ignored.
    screen.importFrom(store.file("missing.csv"));
    QVERIFY(screen.isImporting());
    held.release();
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(screen.importMessage(),
             QStringLiteral("2行目　更新　Kept 2 - Me\n3行目　新規　New - \n"
                            "ID,曲名,アーティスト名,楽譜の４列になってません。"));

    // A file that is not UTF-8 replaces the message and changes nothing.
    writeBytes(store.file("sjis.csv"), "ID\r\nk,\x8a\xfa,,\r\n");
    screen.importFrom(store.file("sjis.csv"));
    // The byte 0x8a cannot begin a UTF-8 sequence, so the file is refused as a whole. The name
    // from the earlier import must still be there below.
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
    ImportExport screen;
    screen.setApp(&store.app);
    QSignalSpy posted(&store.snackBar, &SnackBarHost::messagePosted);
    const QString path = store.dir.filePath("missing-dir/out.csv");
    screen.exportTo(QUrl::fromLocalFile(path));
    // Checked without waiting: the folder was never created, so opening the file fails within the
    // call and the message is posted before exportTo() returns.
    QCOMPARE(posted.size(), 1);
    QVERIFY2(posted.first().at(0).toString().contains(path),
             qPrintable(posted.first().at(0).toString()));
    QCOMPARE(posted.first().at(1).toBool(), true);
}

// What the save dialog hands over: a typed absolute path is taken as it is, and an existing file
// is replaced only after the question has been answered with yes.
void TestImportExport::saveDialogAnswers_data() {
    QTest::addColumn<QString>("answer"); // what the dialog yields, "@" the folder it shows
    QTest::addColumn<QString>("target"); // the file written, "@" the same folder
    QTest::addColumn<bool>("asks");

    QTest::newRow("new file") << "@/new.csv"
                              << "@/new.csv" << false;
    QTest::newRow("existing file") << "@/old.csv"
                                   << "@/old.csv" << true;
    // The folder's path begins with a slash, so joining it with a typed absolute path leaves a
    // doubled slash. With the folder /tmp/t the answer is "/tmp/t//tmp/t/elsewhere/new.csv", and
    // the file to write is "/tmp/t/elsewhere/new.csv".
    QTest::newRow("typed absolute path") << "@/@/elsewhere/new.csv"
                                         << "@/elsewhere/new.csv" << false;
    QTest::newRow("typed absolute path of an existing file") << "@/@/elsewhere/old.csv"
                                                             << "@/elsewhere/old.csv" << true;
}

void TestImportExport::saveDialogAnswers() {
    QFETCH(QString, answer);
    QFETCH(QString, target);
    QFETCH(bool, asks);
    Store store;
    store.put(Song{"a", "A", "", "", 1});
    QVERIFY(QDir(store.dir.path()).mkdir("elsewhere"));
    // Both old files exist in every row, and neither new.csv does, so whether a question is due
    // depends only on the path the answer leads to.
    for (const char* name : {"old.csv", "elsewhere/old.csv"})
        writeBytes(store.file(QString::fromLatin1(name)), "old");
    answer.replace(u'@', store.dir.path());
    target.replace(u'@', store.dir.path());
    ImportExport screen;
    screen.setApp(&store.app);
    screen.start();
    // Needed before the request: an export made during the load would write an empty file.
    QTRY_VERIFY(screen.isLoadFinished());
    const QUrl written = QUrl::fromLocalFile(target);
    QSignalSpy asked(&screen, &ImportExport::replaceQuestionChanged);

    screen.requestExport(QUrl::fromLocalFile(answer));
    if (asks) {
        QCOMPARE(asked.size(), 1);
        QVERIFY2(screen.replaceQuestion().contains(QStringLiteral("「old.csv」はすでにあります")),
                 qPrintable(screen.replaceQuestion()));
        QCOMPARE(bytesOf(written), QByteArray("old"));
        screen.cancelReplace();
        QCOMPARE(screen.replaceQuestion(), QString());
        QCOMPARE(bytesOf(written), QByteArray("old"));

        // Cancelling dropped the pending export, so it has to be requested again before there is
        // anything to confirm.
        screen.requestExport(QUrl::fromLocalFile(answer));
        QVERIFY(!screen.replaceQuestion().isEmpty());
        screen.confirmReplace();
        QCOMPARE(screen.replaceQuestion(), QString());
    } else {
        QCOMPARE(asked.size(), 0);
    }
    // Reached with and without a question: either way the target, and not the raw answer, holds
    // exactly the loaded rows.
    QCOMPARE(bytesOf(written), screen.csvRows());
    QVERIFY(store.snackBar.lastMessage().isEmpty());
}

void TestImportExport::importCanBeCancelledBetweenRuns() {
    Store store;
    QByteArray file = "ID";
    // Three batches, so that stopping after the first leaves records that must not be applied.
    // None of the records has an id, so each one applied adds exactly one song.
    const int rows = 3 * int(SongCsvTransfer::batchSize);
    for (int i = 0; i < rows; ++i)
        file += "\r\n," + QByteArray::number(i) + ",,";
    writeBytes(store.file("in.csv"), file);
    ImportExport screen;
    screen.setApp(&store.app);

    // Declared after the store, so it is destroyed first and frees the storage thread before the
    // store is torn down.
    HeldStorage held(store.db);
    screen.importFrom(store.file("in.csv"));
    QVERIFY(screen.isImporting());
    // Read on a worker thread, then held at its first run.
    QTRY_COMPARE(screen.importProgress(), 0.0);
    // The first batch is already waiting on the held thread. It still completes after the release,
    // and the cancellation takes effect before the second, which is why exactly one batch is
    // expected below.
    screen.cancelImport();
    held.release();
    QTRY_VERIFY(!screen.isImporting());

    const qsizetype applied = SongCsvTransfer::batchSize;
    QVERIFY2(screen.importMessage().endsWith(
                 QStringLiteral("中止しました。%1行目までの曲は保存されています。"
                                "%2行目から後は読み込んでいません。")
                     .arg(applied + 1)
                     .arg(applied + 2)),
             qPrintable(screen.importMessage().right(200)));
    // The song names are plain numbers, so this word can come only from the report, once for each
    // added song. The count of stored songs below must agree with it.
    QCOMPARE(screen.importMessage().count(QStringLiteral("新規")), applied);
    store.db.drain();
    auto pending = store.songDao.getSongs();
    pending.waitForFinished();
    QCOMPARE(pending.result().size(), applied);
}

// A pipe with no writer, a device or a folder is refused at once with a message.
void TestImportExport::specialFileImportIsRefused() {
    Store store;
    const QString fifo = store.dir.filePath("in.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ImportExport screen;
    screen.setApp(&store.app);
    // Opening a pipe for reading blocks until a writer appears, and /dev/zero never ends, so the
    // kind of file has to be settled before any reading. The message must contain the current
    // path, so one left over from the previous round cannot pass.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), store.dir.path()}) {
        screen.importFrom(QUrl::fromLocalFile(path));
        QTRY_VERIFY(!screen.isImporting());
        QVERIFY2(
            screen.importMessage().contains(path) &&
                screen.importMessage().contains(QStringLiteral("通常のファイルではありません")),
            qPrintable(screen.importMessage()));
    }
}

// Several files and a folder in one go: each file's songs or its reason, a path with nothing to
// read named first; a refused file applies nothing and stops none of the others.
void TestImportExport::songFilesImportShowsEachFile() {
    Store store;
    QVERIFY(QDir(store.dir.path()).mkdir("folder"));
    // This file has a byte order mark, CRLF line ends and two songs parted by {ns}. The length
    // given for the next file, 11 characters of text and 2 null bytes, keeps the nulls in the
    // array, where a plain literal would end at the first.
    writeBytes(store.file("folder/a.cho"),
               "\xEF\xBB\xBF{t: One}\r\n{start_of_grid}\r\n| Am . . . | C G |\r\n{end_of_grid}\r\n"
               "{ns}\r\n{title: Two}\r\n{artist: X}\r\n[C]la\r\n");
    // Not text: refused, and it stops none of the others.
    writeBytes(store.file("folder/b.cho"), QByteArray("{title: x}\n\0\0", 13));
    // The chord line is matched to the words by column: G stands at column 0 and D at column 7,
    // the "h" of "there", which gives "[G]Hello t[D]here". The file has no title, so the song is
    // named c after the file.
    writeBytes(store.file("c.txt"), "G      D\nHello there\n");
    ImportExport screen;
    screen.setApp(&store.app);
    QSignalSpy finished(&screen, &ImportExport::songFilesFinished);

    const QString missing = store.dir.filePath("gone.cho");
    screen.importSongFiles(
        {store.file("folder"), QUrl::fromLocalFile(missing), store.file("c.txt")});
    QVERIFY(screen.songFilesBusy());
    // A second press while it runs is ignored.
    screen.importSongFiles({store.file("c.txt")});
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!screen.songFilesBusy());

    const QString message = screen.songFileMessage();
    const QString folder = store.dir.filePath("folder");
    QVERIFY2(message.startsWith(missing + ": "), qPrintable(message));
    QVERIFY2(
        message.contains(folder + "/a.cho\n追加　One - \n追加　Two - X\n" + folder + "/b.cho\n"),
        qPrintable(message));
    QVERIFY2(message.contains(u"テキストファイルではありません"), qPrintable(message));
    // The three songs are One, Two and c; the two files not read are the missing path and b.cho.
    QVERIFY2(message.endsWith(store.dir.filePath("c.txt") +
                              "\n追加　c - \n3 曲を追加、2 ファイルは読み込んでいません\n"),
             qPrintable(message));

    store.db.drain();
    auto pending = store.songDao.getSongs();
    pending.waitForFinished();
    QStringList songs;
    for (const Song& song : pending.result())
        songs << song.songName + ": " + song.source;
    // The songs come back in the reverse of the order they were added. Chords within words get the
    // line {chords: inline}, while the grid in One does not: its bar with one chord becomes [Am],
    // dots dropped, and its bar with two becomes [C|G].
    QCOMPARE(songs, (QStringList{"c: {chords: inline}\n[G]Hello t[D]here",
                                 "Two: {chords: inline}\n[C]la", "One: [Am][C|G]"}));
}

// A question still open when the language changes is asked again in the new one, and back.
void TestImportExport::openQuestionsFollowTheLanguage() {
    Store store;
    store.put(Song{"a", "A", "", "", 1});
    QVERIFY(QDir(store.dir.path()).mkdir("out"));
    writeBytes(store.file("old.csv"), "old");
    writeBytes(store.file("out/old.cho"), "old");
    ImportExport screen;
    screen.setApp(&store.app);
    screen.start();
    QTRY_VERIFY(screen.isLoadFinished());
    screen.requestExport(store.file("old.csv"));
    screen.requestChordProExport(store.file("out"));
    // The spies are created after both questions are open, so they count only the changes that the
    // language causes.
    QSignalSpy replaceAsked(&screen, &ImportExport::replaceQuestionChanged);
    QSignalSpy folderAsked(&screen, &ImportExport::folderQuestionChanged);
    // Shown as the drawer's choice shows it, without storing a choice.
    const auto show = [](AppLanguage::Language language) {
        // The language is installed before the signal goes out, because whoever handles the signal
        // builds its texts anew and must already find the new language.
        AppLanguage::install(language);
        emit appSettings().languageChanged();
    };
    // Runs on every way out, including a failed check, since the language applies to the whole
    // process and later tests compare Japanese texts.
    const auto cleanup = qScopeGuard([&] { show(AppLanguage::Language::Japanese); });

    show(AppLanguage::Language::English);
    QCOMPARE(screen.replaceQuestion(), QStringLiteral("“old.csv” already exists.\nReplace it?"));
    QCOMPARE(screen.folderQuestion(), QStringLiteral("“out” already holds .cho files.\nFiles "
                                                     "with the same names will be replaced. "
                                                     "Go ahead?"));
    QCOMPARE(replaceAsked.size(), 1);
    QCOMPARE(folderAsked.size(), 1);

    show(AppLanguage::Language::Japanese);
    QCOMPARE(screen.replaceQuestion(),
             QStringLiteral("「old.csv」はすでにあります。\n置き換えますか？"));
    QVERIFY(screen.folderQuestion().startsWith(QStringLiteral("「out」にはすでに .cho ファイル")));
    // Answered, nothing is asked again.
    screen.cancelReplace();
    screen.cancelFolderExport();
    // With both questions answered, a further change of language must not bring either of them
    // back.
    show(AppLanguage::Language::English);
    QCOMPARE(screen.replaceQuestion(), QString());
    QCOMPARE(screen.folderQuestion(), QString());
}

void TestImportExport::chordProExportAsksBeforeReplacing() {
    Store store;
    store.put(Song{"a", "Kept", "Me", "{comment:A}\n[C]\nla", 1});
    QVERIFY(QDir(store.dir.path()).mkdir("out"));
    ImportExport screen;
    screen.setApp(&store.app);
    QSignalSpy finished(&screen, &ImportExport::songFilesFinished);
    // The song's name, artist and id are written as header lines, {comment:A} gains a space after
    // the colon, and a line break is added at the end. start() is not called in this test, so this
    // export does not depend on the rows loaded for the CSV file.
    const QByteArray written =
        "{title: Kept}\n{artist: Me}\n{x_verlume_id: a}\n{comment: A}\n[C]\nla\n";

    // An empty folder is written without a question.
    screen.requestChordProExport(store.file("out"));
    QCOMPARE(screen.folderQuestion(), QString());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(bytesOf(store.file("out/Kept.cho")), written);
    QVERIFY2(screen.songFileMessage().startsWith(QStringLiteral("1曲を")),
             qPrintable(screen.songFileMessage()));

    // Now it holds a file of that name: nothing is written until the question is answered.
    writeBytes(store.file("out/Kept.cho"), "old");
    screen.requestChordProExport(store.file("out"));
    QVERIFY(screen.folderQuestion().contains(QStringLiteral("「out」")));
    screen.cancelFolderExport();
    QCOMPARE(screen.folderQuestion(), QString());
    // An export started by mistake would finish only later, so the store is given time to settle
    // before the counts and bytes are checked.
    settle(store.db);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(bytesOf(store.file("out/Kept.cho")), QByteArray("old"));

    screen.requestChordProExport(store.file("out"));
    screen.confirmFolderExport();
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(bytesOf(store.file("out/Kept.cho")), written);

    // A folder that cannot be made: its reason alone, nothing said to be written.
    writeBytes(store.file("plain"), "x");
    // "plain" is a regular file, so no folder can be created beneath it.
    screen.requestChordProExport(QUrl::fromLocalFile(store.dir.filePath("plain/sub")));
    QTRY_COMPARE(finished.size(), 3);
    QVERIFY2(screen.songFileMessage().startsWith(QStringLiteral("フォルダを作れませんでした")),
             qPrintable(screen.songFileMessage()));
}

void TestImportExport::fileName() {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString name = ImportExport::exportFileName();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const auto match =
        QRegularExpression(QStringLiteral("^verlume_songs_([1-9][0-9]{12})\\.csv$")).match(name);
    // The name must carry a 13-digit time in milliseconds. The clock is read before and after the
    // call, so the stamp is checked against a range and not against one exact value.
    QVERIFY2(match.hasMatch(), qPrintable(name));
    const qint64 stamp = match.captured(1).toLongLong();
    QVERIFY(before <= stamp && stamp <= after);
}

// The screen as the window shows it, reached through the drawer's route.
void TestImportExport::screen() {
    STEP(openAppWindow(QSize(1200, 800)));

    navigator().replace(RouteName::importExport);
    QQuickItem* page = nullptr;
    // The page is fetched again on each try, because the stack shows another one until the route
    // has changed. The assignment comes first, so a null item ends the condition before its name
    // is read.
    QTRY_VERIFY((page = m_stack->property("currentItem").value<QQuickItem*>()) &&
                page->objectName() == QStringLiteral("importExportScreen"));
    // Waits for the page transition to end, since positions in the window are measured and clicked
    // below.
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
    // The page's own object is driven directly, so files can be handed over without the native
    // dialogs while the page still shows the results.
    auto* model = page->findChild<ImportExport*>(QStringLiteral("viewModel"));
    QVERIFY(model);
    model->importFrom(QUrl::fromLocalFile(csv));
    QQuickItem* message = findItem(page, "importMessage");
    QVERIFY(message);
    QTRY_VERIFY(message->property("lineCount").toInt() >= 3);
    QVERIFY(
        message->property("text").toString().endsWith(QStringLiteral("4行目　新規　Three - \n")));
    QQuickItem* importButton = findItem(page, "importButton");
    // Compares the top of the report with the bottom edge of the button, both in window
    // coordinates, so it holds whatever items they are nested in.
    QVERIFY(message->mapToScene({0, 0}).y() >
            importButton->mapToScene({0, importButton->height()}).y());

    // The save dialog says what it does and starts in the documents folder with the name.
    QObject* saveDialog = page->findChild<QObject*>(QStringLiteral("saveDialog"));
    QVERIFY(saveDialog);
    QCOMPARE(saveDialog->property("acceptLabel").toString(), QStringLiteral("保存"));
    clickItem(m_window, findItem(page, "exportButton"));
    QTRY_VERIFY(saveDialog->property("visible").toBool());
    QCOMPARE(saveDialog->property("currentFolder").toUrl(), ImportExport::exportFolder());
    // Only the fixed start of the name is compared, because the rest changes with the time.
    QVERIFY(saveDialog->property("selectedFile").toUrl().fileName().startsWith("verlume_songs_"));
    QMetaObject::invokeMethod(saveDialog, "reject");
    QTRY_VERIFY(!saveDialog->property("visible").toBool());

    // An existing file: the question comes up, and "いいえ" leaves the file as it was.
    model->requestExport(QUrl::fromLocalFile(csv));
    QObject* question = page->findChild<QObject*>(QStringLiteral("replaceDialog"));
    QVERIFY(question);
    // Waits for "opened" and not just "visible": a popup is visible while it is still animating
    // in, and a click then could miss the button.
    QTRY_VERIFY(question->property("opened").toBool());
    QCOMPARE(question->property("question").toString(), model->replaceQuestion());
    // Looked up from the window, because an open popup's items live in the window's overlay and
    // not beneath the page.
    clickItem(m_window, findItem(m_window, "confirmNo"));
    QTRY_VERIFY(!question->property("visible").toBool());
    QCOMPARE(model->replaceQuestion(), QString());
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("ID\r\n,One,,\r\n,Two,,\r\n,Three,,"));
    }

    // The third section: ChordPro and text files in, ChordPro files out, its report below.
    QQuickItem* songFilesHeading = findItem(page, "songFilesHeading");
    QVERIFY(songFilesHeading);
    QCOMPARE(songFilesHeading->property("text").toString(), QStringLiteral("CHORDPRO／テキスト"));
    QVERIFY(songFilesHeading->property("font").value<QFont>().bold());
    QVERIFY(songFilesHeading->mapToScene({0, 0}).y() >
            message->mapToScene({0, message->height()}).y());
    for (const auto& [name, text] : {std::pair{"songFilesImportButton", "ファイル読込"},
                                     std::pair{"songFolderImportButton", "フォルダ読込"},
                                     std::pair{"chordProExportButton", "フォルダへ保存"}}) {
        QQuickItem* button = findItem(page, name);
        QVERIFY2(button, name);
        QCOMPARE(button->property("text").toString(), QString::fromUtf8(text));
        QVERIFY(button->isEnabled());
    }
    QObject* filesDialog = page->findChild<QObject*>(QStringLiteral("songFilesDialog"));
    QVERIFY(filesDialog);
    clickItem(m_window, findItem(page, "songFilesImportButton"));
    QTRY_VERIFY(filesDialog->property("visible").toBool());
    QMetaObject::invokeMethod(filesDialog, "reject");
    QTRY_VERIFY(!filesDialog->property("visible").toBool());
    const QString cho = dir.filePath("two.cho");
    {
        QFile file(cho);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{title: A}\n[C]la\n{ns}\n{title: B}\n[G]lu\n");
    }
    model->importSongFiles({QUrl::fromLocalFile(cho)});
    QQuickItem* songFileMessage = findItem(page, "songFileMessage");
    QVERIFY(songFileMessage);
    // {ns} divides the file into two songs. Neither has an artist, so nothing follows the dash in
    // their lines.
    QTRY_COMPARE(songFileMessage->property("text").toString(),
                 cho + QStringLiteral("\n追加　A - \n追加　B - \n"
                                      "2 曲を追加、0 ファイルは読み込んでいません\n"));
    QVERIFY(songFileMessage->mapToScene({0, 0}).y() >
            findItem(page, "chordProExportButton")->mapToScene({0, 0}).y());

    // The music note leads back to the song list, as the only page.
    clickItem(m_window, findItem(page, "homeAction"));
    QTRY_VERIFY(m_stack->property("currentItem").value<QQuickItem*>()->objectName() ==
                QStringLiteral("homeScreen"));
    // A depth of 1 shows that the song list replaced this page instead of being pushed on top of
    // it.
    QTRY_COMPARE(m_stack->property("depth").toInt(), 1);
}

// The generated moc code is included after the class because Q_OBJECT is used in a source file,
// and that code needs the full definition.
QTEST_MAIN(TestImportExport)
#include "tst_import_export.moc"
