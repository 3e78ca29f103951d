/*
 * Runs the built program as a child process in a throwaway home directory and inspects the files
 * it leaves behind. init() makes the home, environment() points the child at it and databasePath()
 * names where the child's database must appear, so those three have to agree. One test imports a
 * CSV file and counts the songs in a copy of the database file; the other stops the running window
 * with a signal and checks the exit code, the log file and the content.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// However the real program ends, its database file alone holds every committed change: the
// write-ahead log has been copied into it and the connection closed.
class TestProgramEnds : public QObject {
    Q_OBJECT

private slots:
    void init();
    void fileAloneHoldsACommandLineImport();
    void windowStoppedBySignalClosesTheDatabase_data();
    void windowStoppedBySignalClosesTheDatabase();

private:
    QProcessEnvironment environment() const;
    QString databasePath() const {
        return m_home->filePath(".local/share/Verlume/Verlume/VRLM.db");
    }
    // Returns -1 when the file cannot be opened or queried, so 0 means a readable but empty songs
    // table.
    static int countSongs(const QString& databaseFile);

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestProgramEnds::init() {
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

QProcessEnvironment TestProgramEnds::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(".local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(".config"));
    return environment;
}

int TestProgramEnds::countSongs(const QString& databaseFile) {
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "copy");
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT count(*) FROM songs")) && query.next())
                count = query.value(0).toInt();
        }
    }
    // The inner block has destroyed the query and the handle by now; Qt warns about a connection
    // removed while still in use.
    QSqlDatabase::removeDatabase("copy");
    return count;
}

void TestProgramEnds::fileAloneHoldsACommandLineImport() {
    constexpr int rows = 500;
    // Each row begins with a comma, which leaves its ID empty: row 0 is ",Song 0,Band,[C]".
    QByteArray csv = "ID,SONG NAME,ARTIST NAME,SCORE\r\n";
    for (int i = 0; i < rows; ++i)
        csv += ",Song " + QByteArray::number(i) + ",Band,[C]\r\n";
    QFile file(m_home->filePath("in.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();

    QProcess program;
    program.setProcessEnvironment(environment());
    program.start(QStringLiteral(VERLUME_BINARY), {"--import", file.fileName()});
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitCode(), 0);

    // What a user copying "the database file" takes along.
    const QString copy = m_home->filePath("copy.db");
    QVERIFY(QFile::copy(databasePath(), copy));
    QCOMPARE(countSongs(copy), rows);
    // SQLite deletes this file when the last connection closes cleanly.
    QVERIFY(!QFile::exists(databasePath() + "-wal"));
}

void TestProgramEnds::windowStoppedBySignalClosesTheDatabase_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestProgramEnds::windowStoppedBySignalClosesTheDatabase() {
    QFETCH(int, signal);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("verlume.window.info=true"));
    QProcess program;
    program.setProcessEnvironment(env);
    // Qt logs to standard error, while readAll() reads standard output; merging brings the awaited
    // log line there.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VERLUME_BINARY));
    QVERIFY(program.waitForStarted());
    QByteArray output;
    // The song list has read the database once it is shown.
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAll()).contains("shown:"), 120000);
    // Without a log file at this point, its absence after the signal would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(databasePath() + "-wal"), 30000);

    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // A signal's default action would end as CrashExit. The program must exit by itself, with 143
    // for SIGTERM (15) and 130 for SIGINT (2).
    QCOMPARE(program.exitCode(), 128 + signal);
    QVERIFY(!QFile::exists(databasePath() + "-wal"));
    QCOMPARE(countSongs(databasePath()), 0);
}

QTEST_GUILESS_MAIN(TestProgramEnds)
#include "tst_program_ends.moc"
