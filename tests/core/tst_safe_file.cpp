#include "util/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

void putFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A process id that nobody has any more.
qint64 endedProcess() {
    QProcess gone;
    gone.start(QStringLiteral("true"));
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

bool matchesAny(const QString& name, const QStringList& globs) {
    for (const QString& glob : globs) {
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob))
                .match(name)
                .hasMatch())
            return true;
    }
    return false;
}

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    // The temporary of any file is one that each engine's own rules leave out, so that no other
    // device is ever handed a half-written file of ours: Syncthing skips the names of its own
    // temporaries, Dropbox and Nextcloud (their fixed lists) "~*.tmp". It stays beside the file
    // and within the 255 bytes of a name, and is known as ours.
    void temporariesAreLeftOutByTheEngines_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("song") << QStringLiteral("Autumn Leaves - Kosma.cho");
        QTest::newRow("set") << QStringLiteral("Friday night.txt");
        QTest::newRow("no suffix") << QStringLiteral("README");
        QTest::newRow("dots and dashes") << QStringLiteral("a.b-c.d-1.csv");
        QTest::newRow("long Japanese") << QString(120, QChar(u'曲')) + QStringLiteral(".cho");
        QTest::newRow("surrogates") << QString::fromUtf8("\xF0\x9F\x8E\xB8").repeated(80);
    }
    void temporariesAreLeftOutByTheEngines() {
        QFETCH(QString, fileName);
        const QString path = QDir::temp().filePath(fileName);
        const QFileInfo temporary(SafeFile::temporaryPath(path, 12345));
        const QString name = temporary.fileName();
        QCOMPARE(temporary.absolutePath(), QFileInfo(path).absolutePath());
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.toUtf8().size())));
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name); // no character cut in two
        QVERIFY2(matchesAny(name, {QStringLiteral("~syncthing~*"), QStringLiteral(".syncthing.*")}),
                 qPrintable(name));
        QVERIFY2(matchesAny(name, {QStringLiteral("~$*"), QStringLiteral(".~*"),
                                   QStringLiteral("~*.tmp")}),
                 qPrintable(name));
        QVERIFY2(matchesAny(name, {QStringLiteral("~*.tmp"), QStringLiteral("~$*"),
                                   QStringLiteral("*~"), QStringLiteral("*.part")}),
                 qPrintable(name));
        QVERIFY(SafeFile::isTemporary(name));
    }

    // Ours, as now named and as older versions named them; and names that only look alike.
    void temporaryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("another machine's")
            << QStringLiteral("~syncthing~x.cho.0badf00d-17.verlume.tmp") << true;
        QTest::newRow("older") << QStringLiteral(".songs.csv.4711.verlume-tmp") << true;
        QTest::newRow("older, library folder")
            << QStringLiteral(".syncthing.x.cho.4711.verlume.tmp") << true;
        QTest::newRow("Syncthing's own") << QStringLiteral(".syncthing.x.cho.tmp") << false;
        QTest::newRow("Syncthing's own on Windows")
            << QStringLiteral("~syncthing~x.cho.tmp") << false;
        QTest::newRow("an office file's") << QStringLiteral("~x.tmp") << false;
        QTest::newRow("a song") << QStringLiteral("x.verlume.tmp.cho") << false;
    }
    void temporaryNames() {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(SafeFile::isTemporary(name), ours);
    }

    // What a sweep of a folder removes: ours whose process has ended; another machine's only
    // when a day old (its process cannot be asked after from here); never a live writer's, nor
    // a file that only looks like ours. A write sweeps for its own file's name only.
    void sweepRemovesOnlyWhatNobodyWrites() {
        QTemporaryDir dir;
        const QString song = dir.filePath(QStringLiteral("song.cho"));
        const QString other = dir.filePath(QStringLiteral("other.cho"));
        const qint64 dead = endedProcess();
        QVERIFY(dead > 0);
        const QString deadOfSong = SafeFile::temporaryPath(song, dead);
        const QString deadOfOther = SafeFile::temporaryPath(other, dead);
        const QString live = SafeFile::temporaryPath(song, 1); // init never ends
        const QString olderDead =
            dir.filePath(QStringLiteral(".song.cho.%1.verlume-tmp").arg(dead));
        const QString foreignFresh =
            dir.filePath(QStringLiteral("~syncthing~song.cho.0badf00d-17.verlume.tmp"));
        const QString foreignOld =
            dir.filePath(QStringLiteral("~syncthing~other.cho.0badf00d-18.verlume.tmp"));
        const QString lookalike = dir.filePath(QStringLiteral("~syncthing~song.cho.tmp"));
        for (const QString& path :
             {deadOfSong, deadOfOther, live, olderDead, foreignFresh, foreignOld, lookalike})
            putFile(path, "half");
        {
            QFile old(foreignOld);
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                    QFileDevice::FileModificationTime));
        }

        QCOMPARE(SafeFile::write(song, "new"), QString());
        QCOMPARE(fileBytes(song), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(deadOfSong));
        QVERIFY(!QFileInfo::exists(olderDead));
        QVERIFY(QFileInfo::exists(deadOfOther)); // not this write's
        QVERIFY(QFileInfo::exists(foreignOld));

        SafeFile::removeStaleTemporaries(dir.path());
        QVERIFY(!QFileInfo::exists(deadOfOther));
        QVERIFY(!QFileInfo::exists(foreignOld));
        for (const QString& kept : {live, foreignFresh, lookalike})
            QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
    }

    // A link at the path: refused where the user named the file, replaced where the program
    // keeps the folder; what it leads to is never written.
    void writeAtALink_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("refused") << false;
        QTest::newRow("replaced") << true;
    }
    void writeAtALink() {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside.txt"));
        putFile(outside, "keep");
        const QString path = dir.filePath(QStringLiteral("song.cho"));
        QVERIFY(QFile::link(outside, path));
        SafeFile::Writer file(path, SafeFile::Writer::Staleness::Sweep,
                              replace ? SafeFile::Writer::Links::Replace
                                      : SafeFile::Writer::Links::Refuse);
        const bool written = file.open() && file.write("new") && file.commit();
        QCOMPARE(written, replace);
        QCOMPARE(QFileInfo(path).isSymLink(), !replace);
        if (replace)
            QCOMPARE(fileBytes(path), QByteArray("new"));
        QCOMPARE(fileBytes(outside), QByteArray("keep"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }

    // A file of a folder that others fill is read only when it is no link.
    void readWithoutLinks() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("private.txt"));
        putFile(target, "secret");
        const QString link = dir.filePath(QStringLiteral("song.cho"));
        QVERIFY(QFile::link(target, link));
        QCOMPARE(SafeFile::read(link, 100).bytes, QByteArray("secret"));
        const SafeFile::ReadResult refused = SafeFile::read(link, 100, SafeFile::Follow::NoLinks);
        QVERIFY(refused.bytes.isEmpty());
        QVERIFY(refused.notRegular);
        QCOMPARE(refused.reason, SafeFile::linkNotFollowedReason());
        QCOMPARE(SafeFile::read(target, 100, SafeFile::Follow::NoLinks).bytes,
                 QByteArray("secret"));
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safe_file.moc"
