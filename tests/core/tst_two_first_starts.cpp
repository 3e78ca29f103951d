#include "db/database_provider.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Reads the song count through a provider on `directory`, creating the database if needed:
// what a program's first storage call does. Empty on success, else the error.
QString firstStorageCall(DatabaseProvider& provider) {
    try {
        QFuture<int> count = provider.run<int>(
            DatabaseProvider::Access::Read, QStringLiteral("count"), [](QSqlDatabase& db) {
                QSqlQuery& query =
                    DatabaseProvider::exec(db, QStringLiteral("SELECT count(*) FROM songs"));
                const int rows = query.next() ? query.value(0).toInt() : -1;
                query.finish();
                return rows;
            });
        return count.result() == 0 ? QString() : QStringLiteral("unexpected rows");
    } catch (const StorageError& error) {
        return error.detail();
    }
}

// One of the two programs: for each folder named on standard input, starts storage on it as a
// program starting for the first time would, and answers "ok" or the error on one line.
int firstStarts() {
    std::string directory;
    while (std::getline(std::cin, directory) && !directory.empty()) {
        QString error;
        {
            DatabaseProvider provider(QString::fromStdString(directory));
            error = firstStorageCall(provider);
        } // closed before the answer, so that the folder can be removed
        std::fputs(error.isEmpty() ? "ok\n" : qPrintable(error.simplified() + u'\n'), stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

class TestTwoFirstStarts : public QObject {
    Q_OBJECT

private slots:
    // Two programs started at the same moment on a database that does not exist yet: both
    // create it, or find it being created, and both read it. The two processes are told the
    // same new folder at the same moment, a hundred times.
    void bothSucceed() {
        QProcess programs[2];
        for (QProcess& program : programs) {
            program.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--first-starts")});
            QVERIFY(program.waitForStarted());
        }
        constexpr int tries = 100;
        int succeeded = 0;
        for (int attempt = 0; attempt < tries; ++attempt) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            for (QProcess& program : programs)
                program.write(dir.path().toLocal8Bit() + '\n');
            bool both = true;
            for (QProcess& program : programs) {
                while (!program.canReadLine())
                    QVERIFY2(program.waitForReadyRead(30000), "no answer");
                const QByteArray answer = program.readLine().trimmed();
                if (answer != "ok") {
                    both = false;
                    qWarning("try %d: %s", attempt, answer.constData());
                }
            }
            if (both)
                ++succeeded;
        }
        for (QProcess& program : programs) {
            program.write("\n");
            QVERIFY(program.waitForFinished(30000));
        }
        QCOMPARE(succeeded, tries);
    }

    // The other program holds the new file's write lock just when this one switches its journal
    // mode: the switch waits for it instead of failing at once.
    void waitsWhileAnotherProgramCreatesTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VRLM.db"));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery holder(other);
            QVERIFY(holder.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(holder.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS songs (songId TEXT "
                                               "PRIMARY KEY, songName TEXT NOT NULL, artistName "
                                               "TEXT, source TEXT, itemSort INTEGER NOT NULL)")));
            QTimer::singleShot(300, this, [&holder] { holder.exec(QStringLiteral("COMMIT")); });

            DatabaseProvider provider(dir.path());
            QFuture<QString> result =
                QtConcurrent::run([&provider] { return firstStorageCall(provider); });
            QTRY_VERIFY(result.isFinished());
            QCOMPARE(result.result(), QString());
            holder.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
    }
};

int main(int argc, char* argv[]) {
    if (argc == 2 && qstrcmp(argv[1], "--first-starts") == 0) {
        QCoreApplication app(argc, argv);
        return firstStarts();
    }
    QCoreApplication app(argc, argv);
    TestTwoFirstStarts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_two_first_starts.moc"
