#include "storage_fixture.h"

#include "services/playlist_service.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"
#include "util/chordpro.h"

#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts the services on top of the fixture's database. Members are built in the order they are
// declared and after the base class, so `service` has to stand before `transfer`, which takes it
// by reference, and both can rely on what the fixture has already set up.
struct Store : StorageFixture {
    SongService& service = services->songService();
    SongFileTransfer transfer{service};
    PlaylistService playlistService{*db, playlists, relations};

    // Waits for the queued jobs before reading, so writes that a finished task left in the queue
    // are in the list too. It is also the simplest way to have the database file and its tables
    // created.
    SongList all() {
        db->drain();
        return await(songs.getSongs());
    }
};

// Awaits a task inside a coroutine that catches, so that a failure cannot hang the test.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<T> out, std::shared_ptr<bool> done) {
    // A failure leaves `out` at its default value and still sets `done`, so the caller sees an
    // empty result and not a timeout. The shared pointers are held by the coroutine itself and
    // stay valid even if settle() has given up and returned.
    try {
        *out = co_await task;
    } catch (...) {
    }
    *done = true;
}

// Starts the task through collect() and processes events until it ends. The task that collect()
// returns can be dropped, because a QCoro task starts running at once and does not need its handle
// to go on. T must be default constructible: that value comes back if the task throws or takes
// over 20 seconds.
template <typename T> T settle(QCoro::Task<T> task) {
    auto out = std::make_shared<T>();
    auto done = std::make_shared<bool>(false);
    collect(std::move(task), out, done);
    // The QTRY macro leaves its function with a bare `return;` on failure, which does not compile
    // in a function that returns T. The lambda gives it a void function to leave.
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

// An exception from the task is swallowed here as well, so a test that cares about the outcome has
// to look at what was stored afterwards.
void settle(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    collect(std::move(task), done);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(*done, 20000); }();
}

// The check macros return from this helper only: a failed write marks the test as failed, but the
// calling test runs on. The file is flushed and closed when `file` goes out of scope, before the
// import reads it.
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
    void folderTreeNamesEveryFile();
    void unreadableAsAnotherUser();
    void nothingDoubledAndOurIdsUpdate();
    void exportIntoALinkedName();
    void databaseRefusesOneFile();
    void unreadableCollectionEndsTheImport();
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
    QCOMPARE(names, (QStringList{"春", "Fourth", "テスト", "b", "Second", "First"}));
    QCOMPARE(sources, (QStringList{"{chords: inline}\n[C]さくら", "[Am]", "",
                                   "{chords: inline}\n{comment:Verse 1}\n[G]Hello t[D]here", "lu",
                                   "{chords: inline}\n{comment:Chorus}\n[G]la [C]la"}));
}

namespace {

// Each path in the report and the lines after it, up to the next path of `paths`.
QMap<QString, QString> linesByPath(const QString& report, const QStringList& paths) {
    QMap<QString, QString> found;
    QString current;
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        if (paths.contains(line)) {
            // No file twice.
            if (found.contains(line))
                found[line] += QStringLiteral("TWICE");
            current = line;
            found[current];
            continue;
        }
        if (!current.isEmpty())
            found[current] += line + u'\n';
    }
    return found;
}

} // namespace

// A library moved over as a tree: subfolders, links inside and out of it, a loop, a pipe, a hard
// link, a name with a line break, too deep, too long, empty, no song file. Every file is either
// imported or named with its reason, each once, as it is stored.
void TestSongFileTransfer::folderTreeNamesEveryFile() {
    Store store;
    QTemporaryDir base;
    const QString root = base.filePath("library");
    const QString outside = base.filePath("elsewhere");
    QVERIFY(QDir().mkpath(root + "/sub/deeper"));
    QVERIFY(QDir().mkpath(outside));
    writeFile(root + "/top.cho", "{title: Top}\n[C]la");
    writeFile(root + "/sub/one.cho", "{title: One}\n[G]lu");
    writeFile(root + "/sub/deeper/two.txt", "Two chords by Band\n\n[Verse]\nAm   C\nla la\n");
    writeFile(root + "/sub/three.onsong", "Three\nSinger\nKey: D\n\nVerse 1:\n[D]li");
    writeFile(root + "/picture.png", "\x89PNG");
    // OpenSong names its files after the song, without a suffix.
    writeFile(root + "/sub/Four", "<?xml version=\"1.0\"?>\n<song><title>Four</title>"
                                  "<lyrics>[V1]\n.E\n la</lyrics></song>");
    writeFile(root + "/README", "Songs from the old laptop");
    writeFile(root + "/empty.cho", "");
    writeFile(root + "/huge.cho",
              "{title: Huge}\n" + QByteArray(ChordSourceUtil::maxSourceLength + 10, 'a'));
    writeFile(root + "/line\nbreak.cho", "{title: Broken name}");
    writeFile(outside + "/out.cho", "{title: Outside}");
    QVERIFY(QFile::link(outside + "/out.cho", root + "/outside.cho"));
    QVERIFY(QFile::link(root + "/nowhere.cho", root + "/dangling.cho"));
    QVERIFY(QFile::link(root + "/sub", root + "/zlinked"));
    QVERIFY(QFile::link(root, root + "/sub/loop"));
    QVERIFY(::link(QFile::encodeName(root + "/top.cho").constData(),
                   QFile::encodeName(root + "/zhard.cho").constData()) == 0);
    QVERIFY(::mkfifo(QFile::encodeName(root + "/pipe.cho").constData(), 0600) == 0);
    QString deep = root + "/deep";
    for (int i = 0; i < SongFileTransfer::maxFolderDepth; ++i)
        deep += QStringLiteral("/%1").arg(i);
    QVERIFY(QDir().mkpath(deep));
    writeFile(deep + "/lost.cho", "{title: Lost}");

    QStringList told;
    SongFileTransfer::Options options;
    options.onReport = [&told](const QString& lines) { told.append(lines); };
    const SongFileTransfer::ImportResult result =
        settle(store.transfer.importFiles({root}, options));

    // Told file by file, and nothing else.
    QCOMPARE(told.join(QString()), result.report);
    QVERIFY(told.size() > 5);
    const QString brokenName = root + "/line\\nbreak.cho";
    // The root is depth 0: the folder at depth 17 is the last one made.
    const QString tooDeep = deep;
    const QStringList paths = {root + "/top.cho",
                               root + "/sub/one.cho",
                               root + "/sub/deeper/two.txt",
                               root + "/sub/three.onsong",
                               root + "/picture.png",
                               root + "/empty.cho",
                               root + "/huge.cho",
                               brokenName,
                               root + "/outside.cho",
                               root + "/dangling.cho",
                               root + "/pipe.cho",
                               tooDeep,
                               root + "/zhard.cho",
                               root + "/zlinked",
                               root + "/sub/loop",
                               root + "/sub/Four",
                               root + "/README"};
    const QMap<QString, QString> lines = linesByPath(result.report, paths);
    QVERIFY2(lines.keys().size() == paths.size(), qPrintable(result.report));
    QCOMPARE(lines.value(root + "/top.cho"), "追加　Top - \n");
    QCOMPARE(lines.value(root + "/sub/one.cho"), "追加　One - \n");
    QCOMPARE(lines.value(root + "/sub/deeper/two.txt"), "追加　Two - Band\n");
    QCOMPARE(lines.value(root + "/sub/three.onsong"), "追加　Three - Singer\n");
    QCOMPARE(lines.value(brokenName), "追加　Broken name - \n");
    QCOMPARE(lines.value(root + "/picture.png"), "曲のファイルではありません。\n");
    QCOMPARE(lines.value(root + "/README"), "曲のファイルではありません。\n");
    QCOMPARE(lines.value(root + "/sub/Four"), "追加　Four - \n");
    QVERIFY(lines.value(root + "/empty.cho").contains(u"ファイルが空です"));
    QVERIFY(lines.value(root + "/huge.cho").contains(u"「Huge」は楽譜が長すぎます"));
    QVERIFY(lines.value(root + "/outside.cho").contains(u"フォルダの外を指すリンク"));
    QVERIFY(lines.value(root + "/dangling.cho").contains(u"リンク先がありません"));
    QVERIFY(lines.value(root + "/pipe.cho").contains(u"通常のファイルではありません"));
    QVERIFY(lines.value(tooDeep).contains(u"フォルダが深すぎます"));
    // The hard link is a second name of a file read; the linked folder and the loop lead to
    // folders already read: named, never read again.
    QCOMPARE(lines.value(root + "/zhard.cho"), "同じファイルを別の名前で読みました。\n");
    QCOMPARE(lines.value(root + "/zlinked"), "同じフォルダを別の名前で読みました。\n");
    QCOMPARE(lines.value(root + "/sub/loop"), "同じフォルダを別の名前で読みました。\n");
    QVERIFY(!result.report.contains(root + "/zlinked/"));
    QVERIFY(!result.report.contains(u"/loop/"));

    QCOMPARE(result.added, 6);
    QCOMPARE(result.summary(), QStringLiteral("6 曲を追加、8 ファイルは読み込んでいません"));
    // A pipe among the song files is a failure; an empty file and a song too long are content.
    QCOMPARE(result.exitStatus(), 1);
    QCOMPARE(store.all().size(), 6);

    // Run again, as after a kill: nothing is added twice.
    const SongFileTransfer::ImportResult again = settle(store.transfer.importFiles({root}));
    QCOMPARE(again.added, 0);
    QCOMPARE(again.alreadyThere, 6);
    QCOMPARE(linesByPath(again.report, paths).value(root + "/top.cho"), "登録済み　Top - \n");
    QCOMPARE(store.all().size(), 6);
}

void TestSongFileTransfer::unreadableAsAnotherUser() {
    if (::geteuid() == 0)
        QSKIP("every file is readable to root");
    Store store;
    QTemporaryDir folder;
    writeFile(folder.filePath("locked.cho"), "{title: Locked}");
    writeFile(folder.filePath("open.cho"), "{title: Open}");
    QVERIFY(QFile::setPermissions(folder.filePath("locked.cho"), QFileDevice::Permissions()));
    const SongFileTransfer::ImportResult result =
        settle(store.transfer.importFiles({folder.path()}));
    QVERIFY2(
        result.report.contains(folder.filePath("locked.cho") +
                               "\nファイルを読み込めませんでした（読み取りが許されていません）"),
        qPrintable(result.report));
    QCOMPARE(result.added, 1);
    QCOMPARE(result.exitStatus(), 1);
}

// A song equal to a stored one is there already; our id updates its song; the same name and
// artist with other markup waits for the caller's answer.
void TestSongFileTransfer::nothingDoubledAndOurIdsUpdate() {
    Store store;
    const QString id = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    settle(store.service.createSong(Song{id, "Kept", "Band", "[C]\nold"}));
    // The markup as our reader makes it of the file below.
    const auto markupOf = [](const QString& chordPro) {
        return ChordPro::read(chordPro, {}).songs.first().source;
    };
    settle(store.service.createSong(Song{QUuid::createUuid().toString(QUuid::WithoutBraces), "Same",
                                         "Band", markupOf("[G]la")}));
    QTemporaryDir folder;
    writeFile(folder.filePath("1.cho"),
              "{x_verlume_id: " + id.toUtf8() + "}\n{title: Kept}\n{artist: Band}\n[D]new");
    writeFile(folder.filePath("2.cho"), "{title: Same}\n{artist: Band}\n[G]la");
    writeFile(folder.filePath("3.cho"), "{title: Same}\n{artist: Band}\n[A]other");
    writeFile(folder.filePath("4.cho"), "{title: Fresh}\n[E]x");
    writeFile(folder.filePath("5.cho"), "{title: Fresh}\n[E]x"); // the same song twice in a run

    SongFileTransfer::Options options;
    options.holdSameName = true;
    const SongFileTransfer::ImportResult result =
        settle(store.transfer.importFiles({folder.path()}, options));
    QCOMPARE(result.updated, 1);
    QCOMPARE(result.alreadyThere, 2);
    QCOMPARE(result.added, 1);
    QCOMPARE(result.heldBack.size(), 1);
    QCOMPARE(result.heldBack.first().source, markupOf("[A]other"));
    QCOMPARE(result.exitStatus(), 0);
    QVERIFY2(result.report.contains(folder.filePath("1.cho") + "\n更新　Kept - Band\n"),
             qPrintable(result.report));
    QVERIFY(result.report.contains(folder.filePath("5.cho") + "\n登録済み　Fresh - \n"));

    SongList songs = store.all();
    QCOMPARE(songs.size(), 3);
    const auto kept = std::find_if(songs.cbegin(), songs.cend(),
                                   [&](const Song& song) { return song.songId == id; });
    QVERIFY(kept != songs.cend());
    QCOMPARE(kept->source, markupOf("[D]new"));

    // Answered "add as new": the held-back song goes in beside the stored one.
    QCOMPARE(settle(store.transfer.addSongs(result.heldBack)), 1);
    songs = store.all();
    QCOMPARE(songs.size(), 4);
    QCOMPARE(songs.first().source, markupOf("[A]other"));

    // Without the question (the command line), such a song is added at once.
    writeFile(folder.filePath("6.cho"), "{title: Same}\n{artist: Band}\n[B]third");
    const SongFileTransfer::ImportResult direct =
        settle(store.transfer.importFiles({folder.filePath("6.cho")}));
    QCOMPARE(direct.added, 1);
    QVERIFY(direct.heldBack.isEmpty());
}

// A link in the export folder named like a song's file: the file it points to outside the
// folder is left alone, and the song's file is said not written.
void TestSongFileTransfer::exportIntoALinkedName() {
    Store store;
    settle(store.service.createSong(
        Song{QUuid::createUuid().toString(QUuid::WithoutBraces), "Song", "", "[C]\nla"}));
    settle(store.service.createSong(
        Song{QUuid::createUuid().toString(QUuid::WithoutBraces), "Other", "", "[G]\nlu"}));
    QTemporaryDir parent;
    const QString folder = parent.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    writeFile(parent.filePath("precious.txt"), "keep me");
    QVERIFY(QFile::link(parent.filePath("precious.txt"), folder + "/Song.cho"));
    QVERIFY(QFile::link(parent.filePath("gone.txt"), folder + "/Other.cho"));

    const SongFileTransfer::ExportResult result = settle(store.transfer.exportChordPro(folder));
    QCOMPARE(result.written, 0);
    QVERIFY2(result.failure.contains(u"シンボリックリンク"), qPrintable(result.failure));
    QCOMPARE(fileBytes(parent.filePath("precious.txt")), QByteArray("keep me"));
    QVERIFY(!QFileInfo::exists(parent.filePath("gone.txt")));
    // No temporaries left beside them.
    QCOMPARE(QDir(folder)
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .size(),
             2);
}

void TestSongFileTransfer::databaseRefusesOneFile() {
    Store store;
    store.all();
    rawQuery(store.path(), "CREATE TRIGGER refuse BEFORE INSERT ON song_names WHEN "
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

// A collection that cannot be read ends the import before anything is added, while the first
// files are being read on other threads: they finish with what they read, and nothing is stored.
void TestSongFileTransfer::unreadableCollectionEndsTheImport() {
    Store store;
    store.all();
    rawQuery(store.path(), "INSERT INTO songs (songId, songName, artistName, source, itemSort) "
                           "VALUES ('bad', X'41', '', '', 0)");
    QTemporaryDir folder;
    // Enough to read that the reading is still going when the error comes.
    const QByteArray verse = QByteArray("[C]la la [G]la la [Am]la la [F]la\n").repeated(300);
    for (int i = 0; i < 1000; ++i)
        writeFile(folder.filePath(QStringLiteral("%1.cho").arg(i)),
                  QStringLiteral("{title: Song %1}\n").arg(i).toUtf8() + verse);
    bool ended = false;
    const auto run = [&]() -> QCoro::Task<> {
        try {
            auto pending = store.transfer.importFiles({folder.path()});
            co_await pending;
        } catch (...) {
            ended = true;
        }
    };
    settle(run());
    QVERIFY(ended);
    QCOMPARE(rawQuery(store.path(), "SELECT count(*) FROM songs").toInt(), 1);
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
    // The result neither starts with a dot nor holds "..", so it cannot lead out of the export
    // folder.
    QTest::newRow("parent") << "../../etc/passwd"
                            << "_._etc_passwd";
    QTest::newRow("dots only") << "..."
                               << "song";
    QTest::newRow("control characters") << "a\tb\nc\x7f"
                                        << "a_b_c_";
    // One underscore for one character, so "*|" gives two.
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

// Makes a QCoreApplication without a GUI, whose event loop settle() depends on.
QTEST_GUILESS_MAIN(TestSongFileTransfer)
#include "tst_song_file_transfer.moc"
