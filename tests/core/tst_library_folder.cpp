#include "library_folder_fixture.h"

#include "services/app_services.h"
#include "sync/library_files.h"
#include "sync/library_folder.h"
#include "util/safe_file.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two folders kept in step the way the engines do: a file changed on one side only goes across,
// a deletion goes across unless the other side changed the file (the change wins), and a file
// changed on both sides keeps side A's version with B's beside it as a Syncthing conflict copy.
struct Engine {
    QString a, b;
    QMap<QString, QByteArray> base;

    void run() {
        const auto fa = filesOf(a), fb = filesOf(b);
        QSet<QString> names;
        for (const auto& k : fa.keys())
            names.insert(k);
        for (const auto& k : fb.keys())
            names.insert(k);
        for (const QString& rel : names) {
            const bool inA = fa.contains(rel), inB = fb.contains(rel), inBase = base.contains(rel);
            const QByteArray va = fa.value(rel), vb = fb.value(rel), vo = base.value(rel);
            if (inA == inB && va == vb)
                continue;
            const bool aSame = inA == inBase && va == vo;
            const bool bSame = inB == inBase && vb == vo;
            if (aSame)
                apply(a, rel, inB, vb);
            else if (bSame)
                apply(b, rel, inA, va);
            else if (!inA)
                apply(a, rel, true, vb);
            else if (!inB)
                apply(b, rel, true, va);
            else {
                const QFileInfo info(rel);
                const QString copy = info.path() + u'/' + info.completeBaseName() +
                                     QStringLiteral(".sync-conflict-20270101-120000-ABCDEF7.") +
                                     info.suffix();
                putFile(a + u'/' + copy, vb);
                putFile(b + u'/' + copy, vb);
                apply(b, rel, true, va);
            }
        }
        base = filesOf(a);
        QCOMPARE(filesOf(b), base);
    }
    static void apply(const QString& root, const QString& rel, bool exists,
                      const QByteArray& data) {
        if (exists)
            putFile(root + u'/' + rel, data);
        else
            QFile::remove(root + u'/' + rel);
    }
};

} // namespace

class TestLibraryFolder : public QObject {
    Q_OBJECT

    QTemporaryDir m_folders;
    QString folderA() const { return m_folders.filePath(QStringLiteral("a")); }
    QString folderB() const { return m_folders.filePath(QStringLiteral("b")); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        QDir(folderA()).removeRecursively();
        QDir(folderB()).removeRecursively();
    }

    void conflictNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("original");
        QTest::newRow("ours") << "Blue Moon.cho"
                              << "";
        QTest::newRow("syncthing") << "Blue Moon.sync-conflict-20240101-101010-ABCDEF7.cho"
                                   << "Blue Moon.cho";
        QTest::newRow("dropbox") << "Blue Moon (Mary's conflicted copy 2024-01-01).cho"
                                 << "Blue Moon.cho";
        QTest::newRow("nextcloud") << "Friday (conflicted copy 2024-01-01 101010).txt"
                                   << "Friday.txt";
        QTest::newRow("title with brackets") << "Blue Moon (live).cho"
                                             << "";
    }
    void conflictNames() {
        QFETCH(QString, name);
        QFETCH(QString, original);
        QCOMPARE(LibraryFiles::isConflictCopy(name), !original.isEmpty());
        if (!original.isEmpty())
            QCOMPARE(LibraryFiles::conflictOriginal(name), original);
    }

    void setFileReadsWhatItWrites() {
        const LibraryFiles::SetFile set{QStringLiteral("p-1"),
                                        QStringLiteral("Friday: late"),
                                        {{QStringLiteral("s-1"), 2, 3, QStringLiteral("A # B")},
                                         {QStringLiteral("s-2"), -3, {}, {}},
                                         {QStringLiteral("s-1"), 0, 0, {}}}};
        QString error;
        const auto back = LibraryFiles::readSet(LibraryFiles::writeSet(set), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.playlistId, set.playlistId);
        QCOMPARE(back.name, set.name);
        QCOMPARE(back.members, set.members);
    }

    void setFileErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("no name") << "id: x\nsong: a +1\n";
        QTest::newRow("bad shift") << "name: X\nsong: a up\n";
        QTest::newRow("shift out of range") << "name: X\nsong: a +14\n";
        QTest::newRow("capo out of range") << "name: X\nsong: a +1 capo 12\n";
        QTest::newRow("capo without fret") << "name: X\nsong: a 0 capo\n";
        QTest::newRow("unknown line") << "name: X\nsongs a\n";
        QTest::newRow("binary") << QString::fromLatin1("\x01\x02\xff\xfe", 4);
    }
    void setFileErrors() {
        QFETCH(QString, text);
        QString error;
        QVERIFY(LibraryFiles::readSet(text, &error).name.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // A sync engine copies, with delays, both ways; both libraries end with the same songs and
    // sets, and a pass over unchanged files reads none of them.
    void twoHomesConverge() {
        Home a(folderA()), b(folderB());
        const QString s1 = a.addSong(QStringLiteral("Blue Moon"), QStringLiteral("[Bb|Gm]\nwords"),
                                     QStringLiteral("Rodgers"));
        const QString s2 = a.addSong(QStringLiteral("月の砂漠"), QStringLiteral("[Am|E7]"));
        const QString s3 = a.addSong(QStringLiteral("Gone"), QStringLiteral("[C]"));
        const QString set = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCoro::waitFor(a.services.playlistService().createPlaylist(
            Playlist{set, QStringLiteral("Friday"), 0}, {a.song(s2), a.song(s1), a.song(s3)}));
        QCoro::waitFor(a.services.relateSongToPlaylistService().updateSongKey(set, s1, 3));
        a.start();
        b.start();
        Engine engine{folderA(), folderB(), {}};
        engine.run();
        b.sync();
        QCOMPARE(b.snapshot(), a.snapshot());
        QVERIFY(b.notices.join(u'\n').contains(QStringLiteral("4 曲を追加")));

        // Edits on B: a song, the set's order and a key, a deletion.
        QCoro::waitFor(b.services.songService().updateSong(Song{s1, QStringLiteral("Blue Moon"),
                                                                QStringLiteral("Rodgers"),
                                                                QStringLiteral("[Bb|Eb]"), 0}));
        QCoro::waitFor(b.services.playlistService().reorderPlaylistSongOrder(
            set, {b.song(s1), b.song(s2), b.song(s3)}));
        QCoro::waitFor(
            b.services.relateSongToPlaylistService().updateSongKeyAndCapo(set, s2, -2, 4));
        QCoro::waitFor(b.services.songService().deleteSong(s3));
        b.sync();
        engine.run();
        const int readBefore = a.library.filesRead();
        a.sync();
        QCOMPARE(a.snapshot(), b.snapshot());
        QVERIFY(a.song(s3).isEmpty());
        QCOMPARE(a.song(s1).source, QStringLiteral("[Bb|Eb]"));
        QVERIFY(a.library.filesRead() > readBefore);

        // Nothing changed: our own files are not read back, nothing is written.
        a.sync();
        b.sync();
        const int readA = a.library.filesRead(), writtenA = a.library.filesWritten();
        a.sync();
        QCOMPARE(a.library.filesRead(), readA);
        QCOMPARE(a.library.filesWritten(), writtenA);
        engine.run();
        QCOMPARE(a.snapshot(), b.snapshot());
    }

    // The folder is watched: a file the engine delivers comes in without anyone asking.
    void deliveredFileComesInByItself() {
        Home a(folderA()), b(folderB());
        a.start();
        b.start();
        const QString id = a.addSong(QStringLiteral("Autumn"), QStringLiteral("[Am7|D7]"));
        a.sync();
        Engine{folderA(), folderB(), {}}.run();
        QTRY_COMPARE_WITH_TIMEOUT(b.song(id).songName, QStringLiteral("Autumn"), 10000);
    }

    // Both machines changed one song: both versions stay, the player keeps one, and the kept one
    // reaches the other machine.
    void conflictKeepsBothUntilChosen() {
        Home a(folderA()), b(folderB());
        const QString id = a.addSong(QStringLiteral("Blue Moon"), QStringLiteral("[C]"));
        a.start();
        b.start();
        Engine engine{folderA(), folderB(), {}};
        engine.run();
        b.sync();
        QCoro::waitFor(a.services.songService().updateSong(
            Song{id, QStringLiteral("Blue Moon"), {}, QStringLiteral("[C|A]\nA's"), 0}));
        QCoro::waitFor(b.services.songService().updateSong(
            Song{id, QStringLiteral("Blue Moon"), {}, QStringLiteral("[C|B]\nB's"), 0}));
        a.sync();
        b.sync();
        engine.run();
        a.sync();
        b.sync();
        QCOMPARE(a.library.conflicts().size(), 1);
        QCOMPARE(b.library.conflicts().size(), 1);
        const QVariantMap c = b.library.conflicts().first().toMap();
        QVERIFY(c.value(QStringLiteral("copy")).toString().contains(QStringLiteral("B's")));
        QVERIFY(c.value(QStringLiteral("current")).toString().contains(QStringLiteral("A's")));
        QCOMPARE(c.value(QStringLiteral("title")).toString(), QStringLiteral("Blue Moon"));
        // Until chosen, the library holds the engine's winner and the copy is never applied.
        QCOMPARE(b.song(id).source, QStringLiteral("[C|A]\nA's"));

        QSignalSpy finished(&b.library, &LibraryFolder::passFinished);
        b.library.keepConflictCopy(c.value(QStringLiteral("copyPath")).toString());
        QTRY_VERIFY(b.library.conflicts().isEmpty());
        QTRY_COMPARE(b.song(id).source, QStringLiteral("[C|B]\nB's"));
        b.sync();
        engine.run();
        a.sync();
        QCOMPARE(a.song(id).source, QStringLiteral("[C|B]\nB's"));
        QVERIFY(a.library.conflicts().isEmpty());
        QCOMPARE(a.snapshot(), b.snapshot());
    }

    // Deleted on one machine, edited on the other: the song is kept everywhere, also when the
    // deletion reaches a machine whose edit is not written out yet.
    void deletionAgainstEditKeepsTheSong() {
        Home a(folderA()), b(folderB());
        const QString id = a.addSong(QStringLiteral("Keep me"), QStringLiteral("[G]"));
        a.start();
        b.start();
        Engine engine{folderA(), folderB(), {}};
        engine.run();
        b.sync();
        QCoro::waitFor(a.services.songService().deleteSong(id));
        QCoro::waitFor(b.services.songService().updateSong(
            Song{id, QStringLiteral("Keep me"), {}, QStringLiteral("[G|D]"), 0}));
        a.sync();
        b.sync();
        engine.run();
        a.sync();
        QCOMPARE(a.song(id).source, QStringLiteral("[G|D]"));
        QCOMPARE(a.snapshot(), b.snapshot());

        // B edits; before B writes it out, the file disappears.
        QCoro::waitFor(b.services.songService().updateSong(
            Song{id, QStringLiteral("Keep me"), {}, QStringLiteral("[G|Em]"), 0}));
        const auto files = filesOf(folderB());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (it.key().startsWith(u"songs/"))
                QVERIFY(QFile::remove(folderB() + u'/' + it.key()));
        b.sync();
        QCOMPARE(b.song(id).source, QStringLiteral("[G|Em]"));
        QVERIFY(filesOf(folderB()).keys().join(u' ').contains(QStringLiteral("Keep me")));
    }

    // An unplugged drive: the folder vanishes, or only an empty mount point stays. Nothing is
    // deleted, syncing pauses with a notice and resumes when the folder is back.
    void missingFolderPausesAndDeletesNothing() {
        Home a(folderA());
        a.addSong(QStringLiteral("One"), QStringLiteral("[C]"));
        a.addSong(QStringLiteral("Two"), QStringLiteral("[D]"));
        a.start();
        const QStringList before = a.snapshot();
        const QString away = m_folders.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(folderA(), away));
        a.sync();
        QVERIFY(a.library.paused());
        QVERIFY(a.notices.last().contains(QStringLiteral("見つかりません")));
        QVERIFY(QDir().mkpath(folderA())); // the empty mount point
        a.sync();
        QVERIFY(a.library.paused());
        QCOMPARE(a.snapshot(), before);
        QVERIFY(QDir(folderA()).removeRecursively());
        QVERIFY(QDir().rename(away, folderA()));
        a.sync();
        QVERIFY(!a.library.paused());
        QCOMPARE(a.snapshot(), before);
        QCOMPARE(filesOf(folderA()).size(), 2);
    }

    // A broken file is reported once and skipped; the song it stood for stays as stored.
    void badFilesAreSkipped() {
        Home a(folderA());
        const QString id = a.addSong(QStringLiteral("Solid"), QStringLiteral("[C|F]"));
        a.start();
        const QStringList before = a.snapshot();
        const QString songFile = folderA() + u'/' + filesOf(folderA()).firstKey();
        putFile(songFile, QByteArray());
        putFile(folderA() + QStringLiteral("/sets/broken.txt"), "song: nothing\n");
        putFile(folderA() + QStringLiteral("/songs/huge.cho"), QByteArray(2 * 1024 * 1024, 'x'));
        a.sync();
        a.sync();
        QCOMPARE(a.snapshot(), before);
        QCOMPARE(a.notices.filter(QStringLiteral("を読めませんでした")).size(), 3);
        QCOMPARE(a.song(id).source, QStringLiteral("[C|F]"));
    }

    // First use of a folder that already holds songs: a hand-written one is added and given our
    // id, one equal to a stored song is not doubled.
    void firstUseMergesAFolder() {
        Home a(folderA());
        const QString id =
            a.addSong(QStringLiteral("Known"), QStringLiteral("[C]"), QStringLiteral("Me"));
        putFile(folderA() + QStringLiteral("/songs/by hand.cho"),
                "{title: By Hand}\n{artist: Someone}\n[Am]|[G]\n");
        putFile(folderA() + QStringLiteral("/songs/copy of known.cho"),
                "{title: Known}\n{artist: Me}\n[C]\n");
        a.start();
        const QStringList snap = a.snapshot();
        QCOMPARE(snap.size(), 2);
        QVERIFY(snap.join(u'\n').contains(QStringLiteral("|By Hand|Someone|")));
        QVERIFY(a.notices.join(u'\n').contains(QStringLiteral("1 曲を追加、1 曲はすでにあります")));
        const auto files = filesOf(folderA());
        QCOMPARE(files.size(), 2);
        QFile hand(folderA() + QStringLiteral("/songs/by hand.cho"));
        QVERIFY(hand.open(QIODevice::ReadOnly));
        QVERIFY(hand.readAll().contains("x_verlume_id"));
        QVERIFY(!a.song(id).isEmpty());
    }

    // A folder new to this library with another version of a stored song: both are kept and
    // shown as a conflict.
    void firstUseKeepsTheStoredVersionOfAChangedSong() {
        Home a(folderA());
        const QString id = a.addSong(QStringLiteral("Both"), QStringLiteral("[C]\nstored"));
        putFile(folderA() + QStringLiteral("/songs/Both.cho"),
                QStringLiteral("{title: Both}\n{x_verlume_id: %1}\n[D]\nin the folder\n")
                    .arg(id)
                    .toUtf8());
        a.start();
        QCOMPARE(a.library.conflicts().size(), 1);
        const QVariantMap c = a.library.conflicts().first().toMap();
        QVERIFY(c.value(QStringLiteral("copy")).toString().contains(QStringLiteral("stored")));
        QVERIFY(c.value(QStringLiteral("current"))
                    .toString()
                    .contains(QStringLiteral("in the folder")));
        a.library.keepConflictCopy(c.value(QStringLiteral("copyPath")).toString());
        QTRY_VERIFY(a.library.conflicts().isEmpty());
        QTRY_VERIFY(a.song(id).source.contains(QStringLiteral("stored")));
    }

    void refusesAFolderHoldingTheDatabase() {
        Home a(folderA());
        a.library.setFolder(a.dir.path());
        QVERIFY(a.library.folder().isEmpty());
        QVERIFY(
            a.notices.join(u'\n').contains(QStringLiteral("データベースを置くことはできません")));
    }

    // A writer killed at any moment leaves the old file or the new one, whole; its temporary,
    // which the engines ignore, is swept at the next start.
    void killedWriteLeavesNoHalfFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("song.cho"));
        const QByteArray one(3 * 1024 * 1024, '1'), two(3 * 1024 * 1024 + 7, '2');
        QCOMPARE(SafeFile::write(path, one), QString());
        for (int round = 0; round < 5; ++round) {
            const pid_t child = ::fork();
            if (child == 0) {
                for (int i = 0;; ++i) {
                    SafeFile::Writer file(path, SafeFile::Writer::Staleness::Skip,
                                          SafeFile::Writer::Links::Replace);
                    if (file.open() && file.write(i % 2 ? one : two))
                        file.commit();
                }
            }
            QVERIFY(child > 0);
            QTest::qSleep(30 + round * 17);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray data = f.readAll();
            QVERIFY2(data == one || data == two, qPrintable(QString::number(data.size())));
        }
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(name == u"song.cho" || SafeFile::isTemporary(name));
        SafeFile::removeStaleTemporaries(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"song.cho"});
    }

    // A run killed after a commit and before its write-out, and in the middle of a write: the
    // next start sweeps the half-written temporary and writes the change.
    void nextStartWritesWhatAKilledRunDidNot() {
        Home a(folderA());
        const QString id = a.addSong(QStringLiteral("Late"), QStringLiteral("[C]"));
        a.start();
        a.library.setDelays(60000, 60000);
        QCoro::waitFor(a.services.songService().updateSong(
            Song{id, QStringLiteral("Late"), {}, QStringLiteral("[C|G]"), 0}));
        const QString songFile = folderA() + u'/' + filesOf(folderA()).firstKey();
        // Left by a process that has ended: ours as now named, and as an older version named it.
        QProcess gone;
        gone.start(QStringLiteral("true"));
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished() && deadPid > 0);
        const QStringList leftovers{
            SafeFile::temporaryPath(songFile, deadPid),
            folderA() + QStringLiteral("/songs/.syncthing.Late.cho.%1.verlume.tmp").arg(deadPid)};
        for (const QString& leftover : leftovers)
            putFile(leftover, "{title: La");
        const QString state = a.dir.filePath(QStringLiteral("data/library-folder.json"));
        a.library.setFolder({}); // the run ends without its pass
        LibraryFolder next(a.services, state);
        next.setFolder(folderA());
        QCoro::waitFor(next.syncNow());
        for (const QString& leftover : leftovers)
            QVERIFY2(!QFile::exists(leftover), qPrintable(leftover));
        QFile f(songFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.contains("[G]"), text.constData());
    }

    // A link in the folder, as Syncthing carries them, is never followed: neither one in a song
    // file's place nor one among the songs is read (it could lead to any file of this machine,
    // which would then be stored and go to every device), and nothing stored is lost.
    void linksInTheFolderAreNotFollowed() {
        Home a(folderA());
        a.addSong(QStringLiteral("Linked"), QStringLiteral("[C]"));
        a.start();
        const QStringList before = a.snapshot();
        const QString outside = m_folders.filePath(QStringLiteral("private.cho"));
        putFile(outside, "{title: Private}\nsecret");
        const QString songFile = folderA() + u'/' + filesOf(folderA()).firstKey();
        QVERIFY(QFile::remove(songFile));
        QVERIFY(QFile::link(outside, songFile));
        QVERIFY(QFile::link(outside, folderA() + QStringLiteral("/songs/Planted.cho")));
        a.library.folderTouched();
        a.sync();
        QCOMPARE(a.snapshot(), before);
        const QString notices = a.notices.join(u'\n');
        QVERIFY2(notices.contains(QStringLiteral("Planted.cho")) &&
                     notices.contains(SafeFile::linkNotFollowedReason()),
                 qPrintable(notices));
        QFile f(outside);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{title: Private}\nsecret"));
    }

    // Our temporaries, half written, in the folder of another device, whichever engine (or a
    // shared drive) brought them: none is read, shown or carried on as a song.
    void temporariesOfAnotherDeviceAreIgnored() {
        Home a(folderA());
        a.addSong(QStringLiteral("Whole"), QStringLiteral("[C]"));
        a.start();
        const QString songs = folderA() + QStringLiteral("/songs/");
        const QString ours = SafeFile::temporaryPath(songs + QStringLiteral("Half.cho"), 4242);
        const QString foreign =
            songs + QStringLiteral("~syncthing~Other.cho.0badf00d-17.verlume.tmp");
        for (const QString& path : {ours, foreign})
            putFile(path, "{title: Half}\n{x_verlume_id: 7d1e6a0c-0000-4000-8000-00000000");
        a.library.folderTouched();
        a.sync();
        QCOMPARE(a.snapshot().size(), 1);
        QVERIFY(a.library.conflicts().isEmpty());
        QVERIFY2(a.notices.isEmpty(), qPrintable(a.notices.join(u'\n')));
        QVERIFY(QFileInfo::exists(foreign)); // another machine's, and fresh: not ours to remove
    }
};

QTEST_GUILESS_MAIN(TestLibraryFolder)
#include "tst_library_folder.moc"
