#include "library_folder_fixture.h"
#include "util/safe_file.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

// Two libraries over two folders that two real Syncthing instances keep in step on loopback
// (no discovery, relays or NAT traversal): a song and a set changed in one arrive in the other.
class TestLibraryFolderSyncthing : public QObject {
    Q_OBJECT

    struct Instance {
        QString home;
        QString folder;
        QString id;
        // The port this instance listens on for its peer; the peer's config carries it too, in the
        // device address.
        int port = 0;
        int guiPort = 0;
        QProcess process;
    };
    // Declared before m_st and so destroyed after it: the processes are gone before their homes
    // and folders are deleted.
    QTemporaryDir m_dir;
    Instance m_st[2];

    // Gives the trimmed standard output, or a null string when the program does not start, runs
    // over 60 seconds or exits with a code other than 0.
    static QString run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("syncthing"), args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Ids and ports of both sides must be set before this is called. The folder id is the same in
    // both configs, which is how Syncthing pairs the two paths. With hourly rescans, changes have
    // to be noticed by the watcher to arrive within the test's timeouts.
    void writeConfig(const Instance& self, const Instance& peer) {
        auto device = [](const Instance& i) {
            return QStringLiteral("<device id=\"%1\" name=\"%1\" compression=\"metadata\" "
                                  "introducer=\"false\"><address>tcp://127.0.0.1:%2</address>"
                                  "</device>\n")
                .arg(i.id)
                .arg(i.port);
        };
        // The first arg call fills %1 to %5 together; each later one fills the lowest marker left,
        // so the GUI port lands in %6, the key in %7 and the listening port in %8. Their order
        // matters.
        const QString config =
            QStringLiteral(
                "<configuration version=\"36\">\n"
                "<folder id=\"library\" label=\"library\" path=\"%1\" type=\"sendreceive\" "
                "rescanIntervalS=\"3600\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">\n"
                "<filesystemType>basic</filesystemType><device id=\"%2\"></device>"
                "<device id=\"%3\"></device></folder>\n%4%5"
                "<gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:%6</address>"
                "<apikey>%7</apikey></gui>\n"
                "<options><listenAddress>tcp://127.0.0.1:%8</listenAddress>"
                "<globalAnnounceEnabled>false</globalAnnounceEnabled>"
                "<localAnnounceEnabled>false</localAnnounceEnabled>"
                "<relaysEnabled>false</relaysEnabled><natEnabled>false</natEnabled>"
                "<startBrowser>false</startBrowser><urAccepted>-1</urAccepted>"
                "<autoUpgradeIntervalH>0</autoUpgradeIntervalH>"
                "<crashReportingEnabled>false</crashReportingEnabled></options>\n"
                "</configuration>\n")
                .arg(self.folder, self.id, peer.id, device(self), device(peer))
                .arg(self.guiPort)
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
                .arg(self.port);
        putFile(self.home + QStringLiteral("/config.xml"), config.toUtf8());
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        if (QStandardPaths::findExecutable(QStringLiteral("syncthing")).isEmpty())
            QSKIP("syncthing is not installed (scripts/install-deps.sh installs it)");
        // Each instance takes two neighbouring ports: a base of 25000 gives 25000 and 25001 to the
        // first, 25002 and 25003 to the second. The highest possible port is 40002.
        const int base = 20000 + int(QRandomGenerator::global()->bounded(20000));
        for (int i = 0; i < 2; ++i) {
            Instance& st = m_st[i];
            st.home = m_dir.filePath(QStringLiteral("st%1").arg(i));
            st.folder = m_dir.filePath(QStringLiteral("folder%1").arg(i));
            st.port = base + i * 2;
            st.guiPort = base + i * 2 + 1;
            // Syncthing will not sync a folder that lacks its .stfolder marker, so the marker is
            // made together with the folder.
            QVERIFY(QDir().mkpath(st.folder + QStringLiteral("/.stfolder")));
            QVERIFY(
                !run({QStringLiteral("generate"), QStringLiteral("--home=") + st.home,
                      QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")})
                     .isNull());
            // The id comes from the certificate that generate has just put in this home, so the
            // order of these two runs is fixed.
            st.id = run({QStringLiteral("serve"), QStringLiteral("--home=") + st.home,
                         QStringLiteral("--device-id")});
            QVERIFY2(!st.id.isEmpty(), "syncthing gave no device id");
        }
        for (int i = 0; i < 2; ++i) {
            writeConfig(m_st[i], m_st[1 - i]);
            // setProcessEnvironment replaces the whole environment, so the variable is added to a
            // copy of the current one.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
            m_st[i].process.setProcessEnvironment(env);
            m_st[i].process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_st[i].process.setStandardOutputFile(m_st[i].home + QStringLiteral("/log.txt"));
            m_st[i].process.start(QStringLiteral("syncthing"),
                                  {QStringLiteral("serve"),
                                   QStringLiteral("--home=") + m_st[i].home,
                                   QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                                   QStringLiteral("--no-upgrade")});
            // This only tells that the process was launched. The two may connect much later, which
            // the long timeouts in the test allow for.
            QVERIFY(m_st[i].process.waitForStarted());
        }
    }
    void cleanupTestCase() {
        for (Instance& st : m_st) {
            if (st.process.state() != QProcess::NotRunning) {
                // A polite request first; a process still running after 10 seconds is killed, and
                // the last wait collects it.
                st.process.terminate();
                if (!st.process.waitForFinished(10000))
                    st.process.kill();
                st.process.waitForFinished();
            }
        }
    }

    void changesCrossBothWays() {
        Home a(m_st[0].folder), b(m_st[1].folder);
        a.library.setDelays(200, 200);
        b.library.setDelays(200, 200);
        const QString song = a.addSong(QStringLiteral("Over Syncthing"), QStringLiteral("[C|G]"));
        a.start();
        b.start();
        // The lookup uses the id from A and is repeated on every poll, so the id has to cross
        // along with the name.
        QTRY_COMPARE_WITH_TIMEOUT(b.song(song).songName, QStringLiteral("Over Syncthing"), 90000);

        // A set with a key shift made on B reaches A.
        const QString set = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCoro::waitFor(b.services.playlistService().createPlaylist(
            Playlist{set, QStringLiteral("Gig"), 0}, {b.song(song)}));
        QCoro::waitFor(b.services.relateSongToPlaylistService().updateSongKey(set, song, 2));
        // Both snapshots are taken anew on every poll, so this passes once A has caught up with
        // the set and its key.
        QTRY_COMPARE_WITH_TIMEOUT(a.snapshot(), b.snapshot(), 90000);

        // A write of ours under way when the engine looks is not carried across with the edit.
        const QString temporary =
            SafeFile::temporaryPath(m_st[0].folder + QStringLiteral("/songs/Half.cho"), 1);
        // The name carries process id 1, which never ends, so no sweep of stale temporaries on A
        // may take the file away before the checks below.
        putFile(temporary, "{title: Half");
        QCoro::waitFor(a.services.songService().updateSong(
            Song{song, QStringLiteral("Over Syncthing"), {}, QStringLiteral("[C|G]\nedited"), 0}));
        // The edit has to arrive before the absence check means anything: until then, a file
        // missing on B could just be late.
        QTRY_COMPARE_WITH_TIMEOUT(b.song(song).source, QStringLiteral("[C|G]\nedited"), 90000);
        QVERIFY(QFileInfo::exists(temporary));
        QVERIFY(!QFileInfo::exists(m_st[1].folder + QStringLiteral("/songs/") +
                                   QFileInfo(temporary).fileName()));
        // Each change was seen on the other side before the next was made, so neither library has
        // a reason to report a conflict.
        QVERIFY(a.library.conflicts().isEmpty());
        QVERIFY(b.library.conflicts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLibraryFolderSyncthing)
#include "tst_library_folder_syncthing.moc"
