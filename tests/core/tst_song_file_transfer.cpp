#include "storage_fixture.h"

#include "services/playlist_service.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"
#include "util/chordpro.h"

#include <QCoroTask>
#include <QDir>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTest>

#include <memory>

namespace {

struct Store : StorageFixture {
    SongService& service = services->songService();
    SongFileTransfer transfer{service};
    PlaylistService playlistService{*db, playlists, relations};

    SongList all() {
        db->drain();
        return await(songs.getSongs());
    }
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

QCoro::Task<> collect(QCoro::Task<> task, std::shared_ptr<bool> done) {
    try {
        co_await task;
    } catch (...) {
    }
    *done = true;
}

void settle(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    collect(std::move(task), done);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(*done, 20000); }();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSongFileTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void folderWithOneUnreadableFile();
    void databaseRefusesOneFile();
    void formatByNameAndContent_data();
    void formatByNameAndContent();
    void exportOneFileASong();
    void setInItsOrderAndKeys();
    void safeFileName_data();
    void safeFileName();
};

void TestSongFileTransfer::folderWithOneUnreadableFile() {
    Store store;
    QTemporaryDir folder;
    // Written by hand in the styles people use: a BOM, CR LF, short names, two songs in a file.
    writeFile(folder.filePath("a.cho"),
              "\xEF\xBB\xBF{t: First}\r\n{st: Band}\r\n{soc}\r\n[G]la [C]la\r\n{eoc}\r\n"
              "{define: G 1 3 2 0 0 0 3}\r\n{ns}\r\n{title: Second}\r\nlu\r\n");
    writeFile(folder.filePath("b.txt"), "[Verse 1]\nG      D\nHello there\n");
    writeFile(folder.filePath("c.cho"), "{title: \x83\x65\x83\x58\x83\x67}\n"); // Shift_JIS
    writeFile(folder.filePath("d.csv"), "ID,SONG NAME,ARTIST NAME,SCORE\r\n,Fourth,,[Am]");
    writeFile(folder.filePath("e.png"), "\x89PNG");
    QStringEncoder utf16(QStringConverter::Utf16LE);
    writeFile(folder.filePath("f.pro"),
              "\xFF\xFE" + QByteArray(utf16.encode(QStringLiteral("{title: 春}\n[C]さくら"))));
    writeFile(folder.filePath("g.cho"), QByteArray("{title: x}\n\0\0\0", 14));

    const SongFileTransfer::ImportResult result =
        settle(store.transfer.importFiles({folder.path()}));

    // A file that is no text is the file's content, not a failure to read it.
    QVERIFY(result.failures.isEmpty());
    QCOMPARE(result.contentProblems.size(), 1);
    QVERIFY(result.contentProblems.first().startsWith(folder.filePath("g.cho") + ": "));
    QVERIFY(result.contentProblems.first().contains(u"テキストファイルではありません"));
    QCOMPARE(result.report,
             folder.filePath("a.cho") + "\n追加　First - Band\n追加　Second - \n" +
                 "読み込まなかったもの: {define} ×1\n" + folder.filePath("b.txt") +
                 "\n追加　b - \n" + folder.filePath("c.cho") +
                 "\nShift_JIS として読みました。\n追加　テスト - \n" + folder.filePath("d.csv") +
                 "\n2行目　新規　Fourth - \n" + folder.filePath("e.png") +
                 "\n曲のファイルではありません。\n" + folder.filePath("f.pro") + "\n追加　春 - \n" +
                 folder.filePath("g.cho") + "\n" +
                 result.contentProblems.first().sliced(folder.filePath("g.cho").size() + 2) + "\n");
    QCOMPARE(result.summary(), QStringLiteral("6 曲を追加、2 ファイルは読み込んでいません"));
    QCOMPARE(result.exitStatus(), 2);

    // New songs on top, in file order: the last one read is the first in the list.
    const SongList songs = store.all();
    QStringList names;
    QStringList sources;
    for (const Song& song : songs) {
        names.append(song.songName);
        sources.append(song.source);
    }
    QCOMPARE(names, (QStringList{"春", "Fourth", "b", "Second", "First"}));
    QCOMPARE(sources, (QStringList{"{chords: inline}\n[C]さくら", "[Am]",
                                   "{chords: inline}\n{comment:Verse 1}\n[G]Hello t[D]here", "lu",
                                   "{chords: inline}\n{comment:Chorus}\n[G]la [C]la"}));
}

void TestSongFileTransfer::databaseRefusesOneFile() {
    Store store;
    store.all();
    rawQuery(store.path(), "CREATE TRIGGER refuse BEFORE INSERT ON songs WHEN "
                           "NEW.songName = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QTemporaryDir folder;
    writeFile(folder.filePath("1.cho"), "{title: one}");
    writeFile(folder.filePath("2.cho"), "{title: two}\n{ns}\n{title: boom}");
    writeFile(folder.filePath("3.cho"), "{title: three}");

    const SongFileTransfer::ImportResult result =
        settle(store.transfer.importFiles({folder.path()}));

    // The three files went to the database together; the refused file alone is left out, whole.
    QCOMPARE(result.failures.size(), 1);
    QVERIFY2(result.failures.first().startsWith(folder.filePath("2.cho") + ": "),
             qPrintable(result.failures.first()));
    QVERIFY(result.report.startsWith(folder.filePath("1.cho") + "\n追加　one - \n" +
                                     folder.filePath("2.cho") + "\n"));
    QVERIFY(result.report.endsWith(folder.filePath("3.cho") + "\n追加　three - \n"));
    QStringList names;
    for (const Song& song : store.all())
        names.append(song.songName);
    QCOMPARE(names, (QStringList{"three", "one"}));
}

void TestSongFileTransfer::formatByNameAndContent_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");

    QTest::newRow("csv by name") << "x.CSV"
                                 << ""
                                 << "csv";
    QTest::newRow("chordpro by name") << "x.chopro"
                                      << "C G\nla"
                                      << "chordpro";
    QTest::newRow("crd") << "x.crd"
                         << ""
                         << "chordpro";
    QTest::newRow("csv by content") << "x.txt"
                                    << "ID,SONG NAME,ARTIST NAME,SCORE\r\n"
                                    << "csv";
    QTest::newRow("chordpro by content") << "x.txt"
                                         << "{title: A}\n[C]la"
                                         << "chordpro";
    QTest::newRow("chords over words") << "x.txt"
                                       << "C G\nla"
                                       << "chordsoverwords";
    QTest::newRow("no extension") << "README"
                                  << "Am I blue"
                                  << "chordsoverwords";
    QTest::newRow("onsong by name") << "a.onsong"
                                    << "Amazing Grace\n[G]A[C]mazing"
                                    << "onsong";
    QTest::newRow("onsong text") << "a.txt"
                                 << "Amazing Grace\nJohn Newton\nKey: G\n\nVerse 1:\n"
                                    "[G]Amazing [C]grace"
                                 << "onsong";
    QTest::newRow("tab site markup") << "a.txt"
                                     << "Song\n[Verse]\n[ch]G[/ch]\nla"
                                     << "tabtext";
    QTest::newRow("tab site labels") << "a.txt"
                                     << "Song chords by Band\nCapo 2\n\n[Verse 1] x2\nG   D\nla la"
                                     << "tabtext";
    QTest::newRow("openlyrics") << "a.xml"
                                << "<?xml version='1.0'?>\n<song "
                                   "xmlns=\"http://openlyrics.info/namespace/2009/song\">"
                                << "openlyrics";
    QTest::newRow("opensong without suffix") << "Amazing Grace"
                                             << "<?xml version=\"1.0\"?>\n<song><title>A</title>"
                                                "<lyrics>[V1]\n.G\n la</lyrics></song>"
                                             << "opensong";
}

void TestSongFileTransfer::formatByNameAndContent() {
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, format);
    QCOMPARE(SongFileTransfer::formatOf(path, text).id, format);
}

void TestSongFileTransfer::exportOneFileASong() {
    Store store;
    const QStringList names = {"a/b", "..", "Same", "same", "Same", "夜明け"};
    for (const QString& name : names) {
        settle(store.service.createSong(Song{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                             name, QStringLiteral("X"),
                                             QStringLiteral("{comment:A}\n[C|G]\nla")}));
    }
    QTemporaryDir parent;
    const QString folder = parent.filePath("out/songs");
    // A file already there under a song's name is replaced whole.
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/夜明け.cho", "old");

    const SongFileTransfer::ExportResult result = settle(store.transfer.exportChordPro(folder));
    QCOMPARE(result.failure, QString());
    QCOMPARE(result.written, names.size());

    // Names that differ only in case are one name on macOS and Windows.
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"Same (3).cho", "Same.cho", "a_b.cho", "same (2).cho", "song.cho",
                                 "夜明け.cho"}));
    // The newest song is first in the list, so it takes the plain name.
    QCOMPARE(ChordPro::read(QString::fromUtf8(fileBytes(folder + "/Same.cho")), {})
                 .songs.first()
                 .songName,
             QStringLiteral("Same"));
    // Each file carries its song's id, so that bringing it back updates the song.
    const QByteArray bytes = fileBytes(folder + "/夜明け.cho");
    QVERIFY(bytes.startsWith("{title: 夜明け}\n{artist: X}\n{x_verlume_id: "));
    QVERIFY(bytes.endsWith("}\n{comment: A}\n| [C] [G] |\nla\n"));
}

// The set's order, not the collection's; each song in the set's key for it, slash bass too.
void TestSongFileTransfer::setInItsOrderAndKeys() {
    Store store;
    settle(store.service.createSong(Song{"a", "A", "Y", "[C|G/B]\nla"}));
    settle(store.service.createSong(Song{"b", "B", "", "{comment:x}\n[Am/E]"}));
    settle(store.service.createSong(Song{"c", "C", "", "[F]"}));
    const SongList songs = store.all(); // C, B, A
    settle(store.playlistService.createPlaylist(Playlist{"p", "Live 12/24"}, {songs[1], songs[2]}));
    await(store.relations.updateSongKey("p", "b", -1));
    await(store.relations.updateSongKey("p", "a", 2));

    const std::optional<QString> text =
        settle(store.transfer.chordProSet(store.services->setDao(), "p"));
    QVERIFY(text.has_value());
    QCOMPARE(*text, QStringLiteral("{title: B}\n{x_verlume_id: b}\n{comment: Live 12/24}\n"
                                   "{comment: x}\n[G#m/D#]\n{new_song}\n"
                                   "{title: A}\n{artist: Y}\n{x_verlume_id: a}\n| [D] [A/C#] |\n"
                                   "la\n"));
    // A set that is gone gives nothing to write.
    QVERIFY(!settle(store.transfer.chordProSet(store.services->setDao(), "gone")).has_value());

    // Written whole, in UTF-8 without a byte order mark; a folder in the way is refused.
    QTemporaryDir folder;
    QCOMPARE(SongFileTransfer::writeChordProFile(folder.filePath("set.cho"), *text), QString());
    QCOMPARE(fileBytes(folder.filePath("set.cho")), text->toUtf8());
    QVERIFY(QDir(folder.path()).mkdir("dir.cho"));
    QVERIFY(!SongFileTransfer::writeChordProFile(folder.filePath("dir.cho"), *text).isEmpty());
    QVERIFY(QFileInfo(folder.filePath("dir.cho")).isDir());
}

void TestSongFileTransfer::safeFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    QTest::newRow("plain") << "Paper Moon"
                           << "Paper Moon";
    QTest::newRow("separators") << "AC/DC\\x"
                                << "AC_DC_x";
    QTest::newRow("parent") << "../../etc/passwd"
                            << "_._etc_passwd";
    QTest::newRow("dots only") << "..."
                               << "song";
    QTest::newRow("control characters") << "a\tb\nc\x7f"
                                        << "a_b_c_";
    QTest::newRow("reserved on Windows") << "what? <no> \"x\" a:b *|"
                                         << "what_ _no_ _x_ a_b __";
    QTest::newRow("device name") << "CON"
                                 << "CON_";
    QTest::newRow("trailing dot and space") << " name. "
                                            << "name";
    QTest::newRow("empty") << ""
                           << "song";
}

void TestSongFileTransfer::safeFileName() {
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(SongFileTransfer::safeFileName(name), file);
}

QTEST_GUILESS_MAIN(TestSongFileTransfer)
#include "tst_song_file_transfer.moc"
