#include "storage_fixture.h"

#include "services/song_csv_transfer.h"
#include "services/song_service.h"

#include <QCoroTask>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using Rows = Csv::Rows;

namespace {

struct Store : StorageFixture {
    SongService service{*db, songs, relations};
    SongCsvTransfer transfer{service};

    SongList all() {
        db->drain();
        return await(songs.getSongs());
    }
    Song byId(const QString& id) { return await(songs.getSongById(id)); }
};

// Awaits a task inside a coroutine that catches, so that a failure cannot hang the test.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<T> out, std::shared_ptr<bool> done) {
    try {
        *out = co_await task;
    } catch (...) {
    }
    *done = true;
}

template <typename T> T settle(QCoro::Task<T> task) {
    auto out = std::make_shared<T>();
    auto done = std::make_shared<bool>(false);
    collect(std::move(task), out, done);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(*done, 20000); }();
    return *out;
}

const QStringList header{"ID", "SONG NAME", "ARTIST NAME", "SCORE"};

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

class TestCsvTransfer : public QObject {
    Q_OBJECT

private slots:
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
};

// Messages of files that only add songs, by the rows' shapes.
void TestCsvTransfer::messages_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");

    const QStringList a{"", "A", "x", "[C]"};
    const QStringList b{"", "B", "", ""};
    QTest::newRow("header only") << Rows{header} << QString() << 0;
    QTest::newRow("empty file") << Rows{} << QString() << 0;
    QTest::newRow("no header: first song skipped") << Rows{a, b} << line(2, true, "B", "") << 1;
    QTest::newRow("three fields at row 4")
        << Rows{header, a, b, {"", "C", "y"}, a}
        << line(2, true, "A", "x") + line(3, true, "B", "") + SongCsvTransfer::columnMessage << 2;
    QTest::newRow("five fields at row 2")
        << Rows{header, {"", "C", "y", "z", "w"}, a} << SongCsvTransfer::columnMessage << 0;
    QTest::newRow("blank line between songs")
        << Rows{header, a, {""}, b} << line(2, true, "A", "x") + SongCsvTransfer::columnMessage
        << 1;
}

void TestCsvTransfer::messages() {
    QFETCH(Rows, rows);
    QFETCH(QString, message);
    QFETCH(int, stored);
    Store store;
    const auto result = settle(store.transfer.importRows(table(rows)));
    QCOMPARE(result.message, message);
    QVERIFY(result.failure.isEmpty());
    QCOMPARE(store.all().size(), qsizetype(stored));
}

void TestCsvTransfer::knownUnknownAndEmptyIds() {
    Store store;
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
    QCOMPARE(all.first().songId.size(), qsizetype(36));
}

void TestCsvTransfer::newSongsTakeKeysInFileOrder() {
    // More rows than one transaction holds, so the order must carry across runs.
    Store store;
    Rows rows{header};
    const int count = int(SongCsvTransfer::batchSize) + 20;
    for (int i = 0; i < count; ++i)
        rows.append({"", QString::number(i), "", ""});
    const auto result = settle(store.transfer.importRows(table(rows)));
    QCOMPARE(result.message.count(u'\n'), qsizetype(count));
    QVERIFY(result.message.endsWith(line(count + 1, true, QString::number(count - 1), "")));
    const SongList all = store.all();
    QCOMPARE(all.size(), qsizetype(count));
    for (int i = 0; i < count; ++i) {
        QCOMPARE(all.at(i).songName, QString::number(count - 1 - i));
        QCOMPARE(all.at(i).itemSort, qint64(count - i));
    }
}

void TestCsvTransfer::roundTripOfADifficultScore() {
    Store store;
    const QString score = QStringLiteral("{comment:Intro}\r\n[C|G/B]\"quoted\", comma\nline\r"
                                         "lone CR\r\n\r\n[nextpage]\n終わり,\"");
    await(store.songs.createSong(Song{"s1", "0012", "", score, 1}));
    await(store.songs.createSong(Song{"s2", "a,b", "\"q\"", "", 2}));
    const QString path = store.dir.filePath("out.csv");
    QCOMPARE(SongCsvTransfer::writeFile(path, await(store.transfer.exportFile())), QString());

    const QByteArray bytes = fileBytes(path);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.startsWith("ID,SONG NAME,ARTIST NAME,SCORE\r\ns2,\"a,b\",\"\"\"q\"\"\",\r\n"));
    QVERIFY(!bytes.endsWith("\r\n"));

    // Changed in between, then brought back by the import.
    await(store.songs.update(Song{"s1", "x", "y", "z", 1}));
    const SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(path);
    QCOMPARE(read.error, QString());
    const auto result = settle(store.transfer.importRows(read.table));
    QCOMPARE(result.message, line(2, false, "a,b", "\"q\"") + line(3, false, "0012", ""));
    QCOMPARE(store.byId("s1"), (Song{"s1", "0012", "", score, 1}));
    QCOMPARE(store.byId("s2"), (Song{"s2", "a,b", "\"q\"", "", 2}));
}

void TestCsvTransfer::storedTextIsLiteral() {
    Store store;
    const QString id = QStringLiteral("x' OR '1'='1\"; DROP TABLE songs; --");
    await(store.songs.createSong(Song{"other", "Other", "", "", 1}));
    const auto result =
        settle(store.transfer.importRows(table({header, {id, "000123", " 1.0 ", "%_*"}})));
    QCOMPARE(result.message, line(2, true, "000123", " 1.0 "));
    QCOMPARE(store.byId(id), (Song{id, "000123", " 1.0 ", "%_*", 2}));
    QCOMPARE(store.byId("other").songName, QStringLiteral("Other"));
    QCOMPARE(rawQuery(store.path(), "SELECT typeof(songName) FROM songs WHERE itemSort = 2"),
             QVariant(QStringLiteral("text")));
}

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
    rawQuery(store.path(), "CREATE TRIGGER refuse BEFORE INSERT ON songs WHEN "
                           "NEW.songName = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Rows rows{header};
    for (int i = 2; i < failing + 10; ++i)
        rows.append({"", i == failing ? QStringLiteral("boom") : QString::number(i), "", ""});
    const auto result = settle(store.transfer.importRows(table(rows)));

    QCOMPARE(result.message.count(u'\n'), qsizetype(failing - 2));
    QVERIFY(result.message.endsWith(line(failing - 1, true, QString::number(failing - 1), "")));
    QVERIFY2(result.failure.startsWith(QStringLiteral("%1行目").arg(failing)),
             qPrintable(result.failure));
    QCOMPARE(result.text(), result.message + result.failure);
    const SongList all = store.all();
    QCOMPARE(all.size(), qsizetype(1 + failing - 2));
    QCOMPARE(all.first().songName, QString::number(failing - 1));
}

void TestCsvTransfer::readOnlyDatabaseAppliesNothing() {
    Store store;
    await(store.songs.createSong(Song{"seed", "seed", "", "", 1}));
    const QString path = store.path();
    store.db.reset();
    rawQuery(path, "PRAGMA user_version = 2");
    const QByteArray before = fileBytes(path);
    // A database written by a newer program is opened read-only and refuses every write.
    DatabaseProvider db(store.dir.path());
    SongDao songs(db);
    RelateSongToPlaylistDao relations(db);
    SongService service(db, songs, relations);
    SongCsvTransfer transfer(service);
    const auto result = settle(
        transfer.importRows(table({header, {"seed", "changed", "", ""}, {"", "new", "", ""}})));
    QCOMPARE(result.message, QString());
    QVERIFY(result.failure.startsWith(QStringLiteral("2行目")));
    db.drain();
    QCOMPARE(fileBytes(path), before);
}

void TestCsvTransfer::readFileFaults() {
    QTemporaryDir dir;
    const QString shiftJis = dir.filePath("sjis.csv");
    {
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

    for (const QString& path : {dir.filePath("missing.csv"), dir.path()}) {
        read = SongCsvTransfer::readFile(path);
        QVERIFY(read.table.rowCount() == 0);
        QVERIFY2(read.error.contains(path), qPrintable(read.error));
    }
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"not-a-dir"});

    // A successful write replaces the old content whole.
    QCOMPARE(SongCsvTransfer::writeFile(blocked, "ID\r\n,a,,"), QString());
    QCOMPARE(fileBytes(blocked), QByteArray("ID\r\n,a,,"));
    QCOMPARE(SongCsvTransfer::writeFile(blocked, {}), QString());
    QCOMPARE(fileBytes(blocked), QByteArray());
}

void TestCsvTransfer::exportToFileStreamsTheSameBytes() {
    Store store;
    const QString score = QStringLiteral("[C|G/B]\"歌\", la la\r\n").repeated(60);
    store.db->beginGroup();
    for (int i = 0; i < 1500; ++i)
        store.songs.createSong(
            Song{QString::number(i), QStringLiteral("Song %1").arg(i), "", score, i + 1});
    store.db->endGroup();
    const QString path = store.dir.filePath("out.csv");
    QCOMPARE(settle(store.transfer.exportToFile(path)), QString());
    const QByteArray whole = await(store.transfer.exportFile());
    QVERIFY(whole.size() > 2 * SongCsvTransfer::exportPieceSize);
    QCOMPARE(fileBytes(path), whole);

    // A row that cannot be read, after several pieces went out: the old file stays as it was.
    rawQuery(store.path(), "INSERT INTO songs VALUES ('bad', X'41', '', '', 0)");
    QCOMPARE(settle(store.transfer.exportToFile(path)), QString());
    QCOMPARE(fileBytes(path), whole);
    QCOMPARE(QDir(store.dir.path()).entryList({"*.csv*"}, QDir::Files), QStringList{"out.csv"});

    // A path that cannot be written yields its message.
    const QString blocked = path + QStringLiteral("/below.csv");
    QVERIFY(settle(store.transfer.exportToFile(blocked)).contains(blocked));
}

QTEST_GUILESS_MAIN(TestCsvTransfer)
#include "tst_csv_transfer.moc"
