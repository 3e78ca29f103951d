/*
 * Exercises the import and export of songs as CSV against a database on disk, comparing the
 * messages, exit status, stored songs and file bytes that result. Tests that touch songs build
 * their own Store, while those about reading and replacing files call the static functions of
 * SongCsvTransfer on a temporary folder. Import and export are coroutines, so settle() runs them
 * to their end through collect() and hands back a plain value. Expected import messages are put
 * together with line(), whose row numbers count the header as row 1, so the first song is row 2.
 * An import may stop partway and keep what it applied, so the tests check the applied rows and the
 * reason for stopping separately.
 */
#include "storage_fixture.h"

#include "db/schema.h"

#include "services/song_csv_transfer.h"
#include "services/song_service.h"
#include "util/chord_source_util.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include <sys/stat.h>

using Rows = Csv::Rows;

namespace {

// The initializer of transfer uses service, and members are initialized in the order of
// declaration, so transfer must stay below service.
struct Store : StorageFixture {
    SongService& service = services->songService();
    SongCsvTransfer transfer{service};

    // Drains the database before reading. The list comes with the highest itemSort first, so the
    // song imported last is first().
    SongList all() {
        db->drain();
        return await(songs.getSongs());
    }
    Song byId(const QString& id) { return await(songs.getSongById(id)); }
};

// Awaits a task inside a coroutine that catches, so that a failure cannot hang the test.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<T> out, std::shared_ptr<bool> done) {
    // Both pointers are parameters taken by value and so live in the coroutine's own frame. If
    // settle() gives up waiting and returns, a task that ends later still writes to valid memory.
    // An exception leaves the value as it was but still sets done, which ends the wait.
    try {
        *out = co_await task;
    } catch (...) {
    }
    *done = true;
}

// Starts the task and runs the event loop until it is done, for at most 20 seconds. After a
// timeout or an exception the caller gets a default-constructed T; only the timeout is recorded as
// a test failure here, so callers must check the value itself.
template <typename T> T settle(QCoro::Task<T> task) {
    auto out = std::make_shared<T>();
    auto done = std::make_shared<bool>(false);
    collect(std::move(task), out, done);
    // The macro expands to a bare return on failure, which does not compile in a function that
    // returns T. The lambda gives it a void function to leave; settle() then goes on to its own
    // return.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(*done, 20000); }();
    return *out;
}

const QStringList header{"ID", "SONG NAME", "ARTIST NAME", "SCORE"};

// The export file's bytes, as written to a device.
QByteArray exported(SongCsvTransfer& transfer) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString error = settle(transfer.exportToDevice(&buffer));
    // Wrapped in a lambda for the same reason as in settle(): the macro's bare return needs a void
    // function. A failed export is recorded, and the bytes written so far are still returned.
    [&] { QCOMPARE(error, QString()); }();
    return buffer.data();
}

// Rows as the file that holds them is read.
Csv::Table table(const Rows& rows) {
    return Csv::Table(Csv::write(rows));
}

QString line(int row, bool created, const QString& name, const QString& artist) {
    return QStringLiteral("%1行目　%2%3 - %4\n")
        .arg(row)
        .arg(created ? QStringLiteral("新規　") : QStringLiteral("更新　"), name, artist);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot with the suffix
// _data supplies the table for the slot of the same name without it.
class TestCsvTransfer : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. Test mode sends QStandardPaths to separate locations, so a
    // path taken from there does not lead to the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void messages_data();
    void messages();
    void knownUnknownAndEmptyIds();
    void newSongsTakeKeysInFileOrder();
    void roundTripOfADifficultScore();
    void storedTextIsLiteral();
    void duplicateIdsInOneFile();
    void databaseFailureKeepsEarlierRows();
    void readOnlyDatabaseAppliesNothing();
    void readFileFaults();
    void failedWriteKeepsTheOldFile();
    void exportToFileStreamsTheSameBytes();
    void retriedRunIsNoFailure();
    void specialFiles_data();
    void specialFiles();
    void staleTemporaryIsRemoved();
    void replacedFileKeepsItsMode();
    void neverWrittenThroughALink();
    void fullDiskIsNamed();
};

// Messages of files that only add songs, by the rows' shapes: what is applied, and why the import
// stopped where it did.
void TestCsvTransfer::messages_data() {
    // The column stop holds only the beginning of the expected reason, and an empty one means that
    // the import ran to its end. A status of 2 goes with a file that is at fault and 0 with a
    // complete import; the tests of a refusing database expect 1.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<int>("status");

    const QStringList a{"", "A", "x", "[C]"};
    const QStringList b{"", "B", "", ""};
    const auto rows = [](const Rows& r) { return Csv::write(r); };
    QTest::newRow("header only") << rows({header}) << QString() << 0
                                 << QStringLiteral("見出しの行のほかに曲の行がありません") << 2;
    QTest::newRow("empty file") << QByteArray() << QString() << 0
                                << QStringLiteral("ファイルが空です") << 2;
    // The first row is skipped whatever it holds. Here a stands where the header belongs, so only
    // b is stored, and it is still reported as row 2.
    QTest::newRow("no header: first song skipped")
        << rows({a, b}) << line(2, true, "B", "") << 1 << QString() << 0;
    // Rows 2 and 3 are applied and stay. Row 4 stops the import, so the valid song in row 5 is not
    // reached and 2 songs are stored.
    QTest::newRow("three fields at row 4")
        << rows({header, a, b, {"", "C", "y"}, a})
        << line(2, true, "A", "x") + line(3, true, "B", "") + SongCsvTransfer::columnMessage() << 2
        << QStringLiteral("4行目は3列です") << 2;
    QTest::newRow("five fields at row 2")
        << rows({header, {"", "C", "y", "z", "w"}, a}) << SongCsvTransfer::columnMessage() << 0
        << QStringLiteral("2行目は5列です") << 2;
    // The row with one empty field counts as a row of its own, with one column. It is not skipped
    // as blank, so the import stops at row 3 with one song stored.
    QTest::newRow("blank line between songs")
        << rows({header, a, {""}, b}) << line(2, true, "A", "x") + SongCsvTransfer::columnMessage()
        << 1 << QStringLiteral("3行目は1列です") << 2;
    // The score is one character over the limit, the shortest length that must be refused. The
    // song before it is kept and the one after it is not reached.
    QTest::newRow("a score too long for any viewer at row 3")
        << rows({header,
                 a,
                 {"", "Huge", "", QString(ChordSourceUtil::maxSourceLength + 1, u'x')},
                 b})
        << line(2, true, "A", "x") << 1 << QStringLiteral("3行目の楽譜が長すぎます") << 2;
    // An unclosed quote takes the rest of the file into one field.
    QTest::newRow("stray quote at the start")
        << QByteArray("\"ID,SONG NAME,ARTIST NAME,SCORE\r\n,A,x,[C]\r\n") << QString() << 0
        << QStringLiteral("1行目の二重引用符") << 2;
    // The quote opens in row 3 and swallows the line of song C, so the message names the row where
    // the quote began rather than the end of the file. Song A, complete before it, is stored.
    QTest::newRow("unclosed quote at row 3")
        << QByteArray("ID,SONG NAME,ARTIST NAME,SCORE\r\n,A,x,[C]\r\n,B,,\"[G]\r\n,C,,\r\n")
        << line(2, true, "A", "x") << 1 << QStringLiteral("3行目の二重引用符") << 2;
}

void TestCsvTransfer::messages() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(int, stored);
    QFETCH(QString, stop);
    QFETCH(int, status);
    Store store;
    const auto result = settle(store.transfer.importRows(Csv::Table(file)));
    QCOMPARE(result.message, message);
    QCOMPARE(store.all().size(), qsizetype(stored));
    QCOMPARE(result.exitStatus(), status);
    if (stop.isEmpty()) {
        QCOMPARE(result.stop, QString());
        QCOMPARE(result.text(), message);
    } else {
        // Only the beginning is compared, as the table does not give the full wording. The reason
        // itself must fit on one line, since text() appends it to messages that each end in a line
        // break.
        QVERIFY2(result.stop.startsWith(stop), qPrintable(result.stop));
        QVERIFY(!result.stop.contains(u'\n'));
        // The screen shows the column message once; any other stop follows the applied rows.
        QCOMPARE(result.text(), result.stopShownInMessage ? message : message + result.stop);
    }
}

void TestCsvTransfer::knownUnknownAndEmptyIds() {
    Store store;
    // The seed has key 5, so the two new songs must get 6 and 7, while the known one keeps 5
    // although its other fields change.
    await(store.songs.createSong(Song{"known", "old", "old artist", "[Am]", 5}));
    const auto result = settle(store.transfer.importRows(
        table({header,
               {"known", "新しい名前", "佐藤花子", "[C]\n歌詞"},
               {"f3b1c0de-0000-4000-8000-000000000001", "Unknown", "U", ""},
               {"", "Empty id", "E", "[G]"}})));
    QCOMPARE(result.message, line(2, false, "新しい名前", "佐藤花子") +
                                 line(3, true, "Unknown", "U") + line(4, true, "Empty id", "E"));

    const SongList all = store.all();
    QCOMPARE(all.size(), qsizetype(3));
    // The known song keeps its key; new ones go on top in file order.
    QCOMPARE(store.byId("known"), (Song{"known", "新しい名前", "佐藤花子", "[C]\n歌詞", 5}));
    QCOMPARE(store.byId("f3b1c0de-0000-4000-8000-000000000001").itemSort, qint64(6));
    QCOMPARE(all.first().songName, QStringLiteral("Empty id"));
    QCOMPARE(all.first().itemSort, qint64(7));
    // An empty ID is replaced by a generated one. Its 36 characters are the length of a UUID with
    // hyphens and no braces, like the one written out above.
    QCOMPARE(all.first().songId.size(), qsizetype(36));
}

void TestCsvTransfer::newSongsTakeKeysInFileOrder() {
    // More rows than one transaction holds, so the order must carry across runs.
    Store store;
    Rows rows{header};
    // Twenty rows past the batch size make the import use a second transaction, in which the keys
    // must go on from where the first one ended.
    const int count = int(SongCsvTransfer::batchSize) + 20;
    for (int i = 0; i < count; ++i)
        rows.append({"", QString::number(i), "", ""});
    const auto result = settle(store.transfer.importRows(table(rows)));
    QCOMPARE(result.message.count(u'\n'), qsizetype(count));
    // The last song has index count - 1, and two is added for the header and for counting from 1,
    // which gives row count + 1.
    QVERIFY(result.message.endsWith(line(count + 1, true, QString::number(count - 1), "")));
    const SongList all = store.all();
    QCOMPARE(all.size(), qsizetype(count));
    // The list runs from the top, against the order of the file: at index 0 stands the last name,
    // count - 1, with the highest key, count; at the last index stands name 0 with key 1.
    for (int i = 0; i < count; ++i) {
        QCOMPARE(all.at(i).songName, QString::number(count - 1 - i));
        QCOMPARE(all.at(i).itemSort, qint64(count - i));
    }
}

void TestCsvTransfer::roundTripOfADifficultScore() {
    Store store;
    // Mixes what a CSV reader or writer could damage: CRLF, a lone LF, a lone CR, an empty line,
    // commas, doubled meaning of quotes, and a quote as the very last character. The line breaks
    // must come back exactly as they were, not unified.
    const QString score = QStringLiteral("{comment:Intro}\r\n[C|G/B]\"quoted\", comma\nline\r"
                                         "lone CR\r\n\r\n[nextpage]\n終わり,\"");
    await(store.songs.createSong(Song{"s1", "0012", "", score, 1}));
    await(store.songs.createSong(Song{"s2", "a,b", "\"q\"", "", 2}));
    const QString path = store.dir.filePath("out.csv");
    QCOMPARE(SongCsvTransfer::writeFile(path, exported(store.transfer)), QString());

    const QByteArray bytes = fileBytes(path);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // The song with the higher key, s2, is written first. Fields with a comma or quote are
    // enclosed and inner quotes doubled, so "q" becomes """q""", while an empty score is written
    // as nothing after the last comma.
    QVERIFY(bytes.startsWith("ID,SONG NAME,ARTIST NAME,SCORE\r\ns2,\"a,b\",\"\"\"q\"\"\",\r\n"));
    // Rows are separated by CRLF, not ended by it, so a trailing line break would mean an extra
    // one in the file.
    QVERIFY(!bytes.endsWith("\r\n"));

    // Changed in between, then brought back by the import.
    await(store.songs.update(Song{"s1", "x", "y", "z", 1}));
    const SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(path);
    QCOMPARE(read.error, QString());
    const auto result = settle(store.transfer.importRows(read.table));
    // The rows come in the order of the export, s2 before s1. Both IDs are known, so both are
    // reported as updates even though s2 was not changed.
    QCOMPARE(result.message, line(2, false, "a,b", "\"q\"") + line(3, false, "0012", ""));
    QCOMPARE(store.byId("s1"), (Song{"s1", "0012", "", score, 1}));
    QCOMPARE(store.byId("s2"), (Song{"s2", "a,b", "\"q\"", "", 2}));
}

void TestCsvTransfer::storedTextIsLiteral() {
    Store store;
    // The ID holds quotes, a semicolon and an SQL statement. It must be stored and found as plain
    // text, which fails if it is ever pasted into a query instead of bound. The song "other" shows
    // that the table and its rows are still there.
    const QString id = QStringLiteral("x' OR '1'='1\"; DROP TABLE songs; --");
    await(store.songs.createSong(Song{"other", "Other", "", "", 1}));
    const auto result =
        settle(store.transfer.importRows(table({header, {id, "000123", " 1.0 ", "%_*"}})));
    QCOMPARE(result.message, line(2, true, "000123", " 1.0 "));
    QCOMPARE(store.byId(id), (Song{id, "000123", " 1.0 ", "%_*", 2}));
    QCOMPARE(store.byId("other").songName, QStringLiteral("Other"));
    // A name of digits must be stored as text. Taken as a number by SQLite it would lose its
    // leading zeros, and 000123 would come back as 123.
    QCOMPARE(rawQuery(store.path(), "SELECT typeof(songName) FROM songs WHERE itemSort = 2"),
             QVariant(QStringLiteral("text")));
}

// The second "dup" must find the song that the first one has just created, though both are in the
// same file. It is therefore reported as an update and uses no new key: "dup" keeps 1 and "new"
// gets 2.
void TestCsvTransfer::duplicateIdsInOneFile() {
    Store store;
    const auto result = settle(store.transfer.importRows(table(
        {header, {"dup", "first", "", ""}, {"dup", "second", "", ""}, {"new", "n", "", ""}})));
    QCOMPARE(result.message,
             line(2, true, "first", "") + line(3, false, "second", "") + line(4, true, "n", ""));
    QCOMPARE(store.byId("dup"), (Song{"dup", "second", "", "", 1}));
    QCOMPARE(store.byId("new").itemSort, qint64(2));
}

void TestCsvTransfer::databaseFailureKeepsEarlierRows() {
    Store store;
    await(store.songs.createSong(Song{"seed", "seed", "", "", 1}));
    store.db->drain();
    // The failing row lies in the second transaction, past earlier rows of that same run.
    const int failing = int(SongCsvTransfer::batchSize) + 40;
    // The trigger refuses only the row named boom, so the failure comes from the database while
    // the file itself is well formed. Its own text, refused, must not reach the user.
    rawQuery(store.path(), "CREATE TRIGGER refuse BEFORE INSERT ON song_names WHEN "
                           "NEW.songName = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Rows rows{header};
    // Counting starts at 2 so that each name equals its row number in the file. Nine more rows
    // follow the failing one and must not be applied.
    for (int i = 2; i < failing + 10; ++i)
        rows.append({"", i == failing ? QStringLiteral("boom") : QString::number(i), "", ""});
    const auto result = settle(store.transfer.importRows(table(rows)));

    // Rows 2 to failing - 1 are applied, which is failing - 2 rows. With a batch size of 100, for
    // example, row 140 fails and 138 rows are kept, 38 of them from the second transaction.
    QCOMPARE(result.message.count(u'\n'), qsizetype(failing - 2));
    QVERIFY(result.message.endsWith(line(failing - 1, true, QString::number(failing - 1), "")));
    QVERIFY2(result.stop.startsWith(QStringLiteral("%1行目").arg(failing)),
             qPrintable(result.stop));
    // The reason is named on the same line, in the user's words rather than SQLite's.
    QVERIFY2(result.stop.endsWith(QStringLiteral("（データベースの決まりに合わないデータです）")),
             qPrintable(result.stop));
    QVERIFY2(!result.stop.contains(QStringLiteral("refused")), qPrintable(result.stop));
    QCOMPARE(result.exitStatus(), 1);
    QCOMPARE(result.text(), result.message + result.stop);
    const SongList all = store.all();
    // The seed is counted along with the applied rows. The top song is the one just before the
    // failing row.
    QCOMPARE(all.size(), qsizetype(1 + failing - 2));
    QCOMPARE(all.first().songName, QString::number(failing - 1));
}

void TestCsvTransfer::readOnlyDatabaseAppliesNothing() {
    Store store;
    await(store.songs.createSong(Song{"seed", "seed", "", "", 1}));
    const QString path = store.path();
    store.close();
    // One above the current schema version is enough to mark the database as newer. The store is
    // closed first, so that this is the last change before the bytes are recorded.
    rawQuery(path, QString("PRAGMA user_version = %1").arg(Schema::currentVersion() + 1));
    const QByteArray before = fileBytes(path);
    // A database written by a newer program is opened read-only and refuses every write.
    AppServices reopened({.databaseDirectory = store.dir.path(),
                          .localStoreDirectory = store.dir.filePath(QStringLiteral("documents"))});
    SongCsvTransfer transfer(reopened.songService());
    const auto result = settle(
        transfer.importRows(table({header, {"seed", "changed", "", ""}, {"", "new", "", ""}})));
    QCOMPARE(result.message, QString());
    // Row 2 is the first song, an update of a known one. The import stops there, so the new song
    // in row 3 is not tried either.
    QVERIFY(result.stop.startsWith(QStringLiteral("2行目")));
    QCOMPARE(result.exitStatus(), 1);
    // Drained before the comparison, so that a write still waiting could not reach the file after
    // the bytes were checked.
    reopened.drain();
    QCOMPARE(fileBytes(path), before);
}

void TestCsvTransfer::readFileFaults() {
    QTemporaryDir dir;
    const QString shiftJis = dir.filePath("sjis.csv");
    {
        // The inner scope closes the file, which flushes its buffer before readFile() opens it.
        // The non-ASCII bytes are not valid UTF-8 and stand in the second line, which the message
        // has to name.
        QFile file(shiftJis);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ID,SONG NAME,ARTIST NAME,SCORE\r\n,\x82\xb3\x82\xad\x82\xe7,,\r\n");
    }
    SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(shiftJis);
    QVERIFY(read.table.rowCount() == 0);
    QVERIFY2(read.error.contains(QStringLiteral("UTF-8")) &&
                 read.error.contains(QStringLiteral("Shift_JIS")) &&
                 read.error.contains(QStringLiteral("2行目")),
             qPrintable(read.error));

    // A file that does not exist and a folder in place of a file must both give an error that
    // names the path, and an empty table.
    for (const QString& path : {dir.filePath("missing.csv"), dir.path()}) {
        read = SongCsvTransfer::readFile(path);
        QVERIFY(read.table.rowCount() == 0);
        QVERIFY2(read.error.contains(path), qPrintable(read.error));
    }

    // Past the limit (a sparse file: nothing is written to disk), the message states the limit.
    const QString large = dir.filePath("large.csv");
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past the limit is the smallest size that must be refused.
        QVERIFY(file.resize(SongCsvTransfer::maxImportBytes + 1));
    }
    read = SongCsvTransfer::readFile(large);
    QVERIFY(read.table.rowCount() == 0);
    QVERIFY2(read.error.contains(QStringLiteral("1 GB")), qPrintable(read.error));
}

void TestCsvTransfer::failedWriteKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString blocked = dir.filePath("not-a-dir");
    {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // A path below a plain file cannot be written.
    const QString inside = blocked + QStringLiteral("/songs.csv");
    const QString error = SongCsvTransfer::writeFile(inside, "ID");
    QVERIFY2(error.contains(inside), qPrintable(error));
    QCOMPARE(fileBytes(blocked), QByteArray("old"));
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"not-a-dir"});

    // A successful write replaces the old content whole.
    QCOMPARE(SongCsvTransfer::writeFile(blocked, "ID\r\n,a,,"), QString());
    QCOMPARE(fileBytes(blocked), QByteArray("ID\r\n,a,,"));
    // Empty content is a valid write: the file is emptied and no error is reported.
    QCOMPARE(SongCsvTransfer::writeFile(blocked, {}), QString());
    QCOMPARE(fileBytes(blocked), QByteArray());
}

void TestCsvTransfer::exportToFileStreamsTheSameBytes() {
    Store store;
    // One repeat is 21 bytes in UTF-8, so 60 repeats in 1500 songs come to about 1.9 MB even
    // before the quotes are doubled. The check against exportPieceSize further down makes sure
    // that this spans more than two pieces.
    const QString score = QStringLiteral("[C|G/B]\"歌\", la la\r\n").repeated(60);
    store.db->beginGroup();
    for (int i = 0; i < 1500; ++i)
        store.songs.createSong(
            Song{QString::number(i), QStringLiteral("Song %1").arg(i), "", score, i + 1});
    store.db->endGroup();
    const QString path = store.dir.filePath("out.csv");
    QCOMPARE(settle(store.transfer.exportToFile(path)), QString());
    const QByteArray whole = exported(store.transfer);
    QVERIFY(whole.size() > 2 * SongCsvTransfer::exportPieceSize);
    QCOMPARE(fileBytes(path), whole);

    // A row that cannot be read, after several pieces went out: the old file stays as it was.
    rawQuery(store.path(), "INSERT INTO songs (songId, songName, artistName, source, itemSort) "
                           "VALUES ('bad', X'41', '', '', 0)");
    QCOMPARE(settle(store.transfer.exportToFile(path)), QString());
    QCOMPARE(fileBytes(path), whole);
    QCOMPARE(QDir(store.dir.path()).entryList({"*.csv*"}, QDir::Files | QDir::Hidden),
             QStringList{"out.csv"});

    // A path that cannot be written yields its message.
    const QString blocked = path + QStringLiteral("/below.csv");
    // The path leads below out.csv, which is a plain file and not a folder, so nothing can be
    // created there.
    QVERIFY(settle(store.transfer.exportToFile(blocked)).contains(blocked));
}

// A run that fails on a busy database and then goes through row by row is no failure: nothing
// is reported, and the import ends complete.
void TestCsvTransfer::retriedRunIsNoFailure() {
    Store store;
    // A wait of one second for the lock lets the first run fail well within the ten seconds that
    // the test waits for it.
    store.db->setBusyTimeout(1000);
    await(store.songs.createSong(Song{"seed", "seed", "", "", 1}));
    store.db->drain();
    QSignalSpy reported(store.db, &DatabaseProvider::failureReported);

    // Another program holds the write lock until the run has failed once.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
    other.setDatabaseName(store.path());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN would take it only at
    // the first write and leave the import free to go through.
    QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
    // A message handler is a plain function pointer, so the lambda cannot capture and its state
    // has to be static. The flag is atomic because the warning may come from another thread, and
    // it is reset before use since statics outlive the test.
    static std::atomic<bool> runFailed;
    runFailed = false;
    static QtMessageHandler previous;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && QByteArrayView(context.category) == "verlume.storage")
                runFailed = true;
            previous(type, context, text);
        });
    // collect() is called directly because settle() would wait for the end of the import, while
    // the lock must be released in the middle of it.
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<SongCsvTransfer::ImportResult>();
    collect(store.transfer.importRows(table({header, {"", "A", "", ""}, {"", "B", "", ""}})),
            result, done);
    // The storage warning is the sign that the run has failed once. Only then is the lock
    // released; released earlier, the first run could succeed and the retry would go untested.
    QTRY_VERIFY_WITH_TIMEOUT(runFailed.load(), 10000);
    qInstallMessageHandler(previous);
    QVERIFY(lock.exec(QStringLiteral("COMMIT")));
    QTRY_VERIFY_WITH_TIMEOUT(*done, 10000);
    other.close();
    // The handle is cleared before removeDatabase(), because Qt warns that a connection is still
    // in use as long as a QSqlDatabase refers to it.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");

    QCOMPARE(result->message, line(2, true, "A", "") + line(3, true, "B", ""));
    QCOMPARE(result->stop, QString());
    QCOMPARE(result->exitStatus(), 0);
    QCOMPARE(reported.size(), 0);
    QCOMPARE(store.all().size(), qsizetype(3));
}

// Only regular files are read or replaced; anything else is named and left as it was.
void TestCsvTransfer::specialFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
}

void TestCsvTransfer::specialFiles() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("songs.csv");
    // The pipe and the folder are made under the name songs.csv in the temporary folder. The
    // device is the existing /dev/null, so in that case the folder stays empty.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("songs.csv"));
    else
        path = QStringLiteral("/dev/null");
    // Returns only the file type bits. A comparison before and after shows whether a pipe, device
    // or folder was replaced by a regular file.
    const auto mode = [&] {
        struct stat status {};
        ::stat(QFile::encodeName(path).constData(), &status);
        return status.st_mode & S_IFMT;
    };
    const auto before = mode();

    // A pipe with no writer would block a plain open: this returns at once.
    const SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(path);
    QCOMPARE(read.table.rowCount(), qsizetype(0));
    QVERIFY2(read.error.contains(path) && read.error.contains(QStringLiteral("通常のファイル")),
             qPrintable(read.error));

    const QString error = SongCsvTransfer::writeFile(path, "ID");
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("通常のファイル")),
             qPrintable(error));
    QCOMPARE(mode(), before);
    Store store;
    const QString exported = settle(store.transfer.exportToFile(path));
    QVERIFY2(exported.contains(QStringLiteral("通常のファイル")), qPrintable(exported));
    QCOMPARE(mode(), before);
    // QDir::System is needed for the pipe to be listed, and QDir::Files leaves the folder out.
    // Only the pipe is therefore expected, and any temporary file would be one too many.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList(kind == "fifo" ? QStringList{"songs.csv"} : QStringList{}));
}

void TestCsvTransfer::staleTemporaryIsRemoved() {
    QTemporaryDir dir;
    const QString path = dir.filePath("songs.csv");
    // A process that has ended, as one killed between writing and renaming.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    // The ID must be taken before waitForFinished(), since QProcess reports 0 once the process has
    // ended. It is 0 as well if the program could not be started, which the check below catches.
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QVERIFY(deadPid > 0);
    const QString stale = SongCsvTransfer::temporaryPath(path, deadPid);
    // Process 1 runs as long as the system does, so the temporary file under its ID counts as one
    // still being written.
    const QString live = SongCsvTransfer::temporaryPath(path, 1);
    for (const QString& name : {stale, live}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half an export");
    }
    QVERIFY(QFileInfo(stale).fileName().contains(QStringLiteral("songs.csv")));

    QCOMPARE(SongCsvTransfer::writeFile(path, "ID"), QString());
    QCOMPARE(fileBytes(path), QByteArray("ID"));
    QVERIFY(!QFileInfo::exists(stale));
    // One that a running process is writing stays.
    QVERIFY(QFileInfo::exists(live));
    // The two files are the finished songs.csv and the temporary one of process 1.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A read-only file stays read-only when it is replaced, also by root, who may replace it; anyone
// else may not.
void TestCsvTransfer::replacedFileKeepsItsMode() {
    QTemporaryDir dir;
    const QString path = dir.filePath("songs.csv");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, readOnly));

    const QString error = SongCsvTransfer::writeFile(path, "ID");
    // Root is not held back by the permission bits, so the outcome depends on who runs the test.
    // The mode and the number of files checked at the end are the same in both cases.
    if (::geteuid() == 0) {
        QCOMPARE(error, QString());
        QCOMPARE(fileBytes(path), QByteArray("ID"));
    } else {
        QVERIFY2(error.contains(path) && error.contains(u"書き込みが許されていない"),
                 qPrintable(error));
        QCOMPARE(fileBytes(path), QByteArray("old"));
    }
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask keeps the permission bits and drops the file type. 0444 is the read permission for
    // owner, group and others that was set above, so a new file with default permissions would
    // fail here.
    QCOMPARE(status.st_mode & 07777, mode_t(0444));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A link is refused, not followed, whether it leads to a file or nowhere: nothing outside the
// folder is replaced or made.
void TestCsvTransfer::neverWrittenThroughALink() {
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere.txt");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The first link leads to an existing file and the second to nowhere. Both use the same name,
    // so the earlier link is removed first; removing it does not touch its target.
    for (const QString& pointsTo : {target, dir.filePath("missing.txt")}) {
        const QString link = dir.filePath("songs.csv");
        QFile::remove(link);
        QVERIFY(QFile::link(pointsTo, link));
        const QString error = SongCsvTransfer::writeFile(link, "ID");
        QVERIFY2(error.contains(link) && error.contains(u"シンボリックリンク"), qPrintable(error));
        QVERIFY(!error.contains(u'\n'));
        QVERIFY(QFileInfo(link).isSymLink());
    }
    QCOMPARE(fileBytes(target), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing.txt")));
}

void TestCsvTransfer::fullDiskIsNamed() {
    // On Linux, opening this device succeeds and each write to it fails as on a full disk.
    // Unbuffered mode passes the error on at the write itself instead of at a later flush.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full here");
    Store store;
    await(store.songs.createSong(Song{"a", "A", "", "", 1}));
    // Exports to the device directly, because exportToFile() refuses anything but a regular file
    // and would not get as far as writing.
    const QString error = settle(store.transfer.exportToDevice(&full));
    QVERIFY2(error.contains(QStringLiteral("ディスクの空き容量が足りません")), qPrintable(error));
}

// Provides a main() with a QCoreApplication, whose event loop the waiting macros need, and no
// display. The .moc file is included because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_GUILESS_MAIN(TestCsvTransfer)
#include "tst_csv_transfer.moc"
