#include "app/command_line.h"

#include "app_info.h"
#include "db/database_provider.h"
#include "db/storage_error.h"
#include "services/singletons.h"
#include "services/song_csv_transfer.h"
#include "services/song_file_transfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QLoggingCategory>
#include <QSqlDatabase>

#include <cstdio>
#include <exception>

namespace {

// Options that QGuiApplication takes for itself, and whether each is followed by a value.
struct ToolkitOption {
    const char* name;
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-display", true},
    {"-geometry", true},
    {"-qwindowgeometry", true},
    {"-qwindowtitle", true},
    {"-qwindowicon", true},
    {"-session", true},
    {"-name", true},
    {"-reverse", false},
    {"-nograb", false},
    {"-dograb", false},
};

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printError(const QString& message) {
    print(stderr, QStringLiteral("verlume: ") + message + u'\n');
}

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StorageError& storageError) {
        return storageError.userMessage().isEmpty()
                   ? QStringLiteral("データベースを読み込めませんでした。")
                   : storageError.userMessage();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("データベースを読み込めませんでした。");
}

QCoro::Task<int> exportSongs(QString path) {
    SongCsvTransfer transfer(songService());
    QString failure;
    std::exception_ptr error;
    try {
        auto pending = transfer.exportToFile(path);
        failure = co_await pending;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        printError(reasonOf(error) + QStringLiteral(" 何も書き出していません。"));
        co_return 1;
    }
    if (!failure.isEmpty()) {
        printError(failure);
        co_return 1;
    }
    co_return 0;
}

QCoro::Task<int> importSongs(QString path) {
    SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(path);
    if (!read.error.isEmpty()) {
        printError(read.error);
        co_return 1;
    }
    SongCsvTransfer transfer(songService());
    auto pending = transfer.importRows(std::move(read.table));
    const SongCsvTransfer::ImportResult result = co_await pending;
    // Standard output carries the report and nothing else, as the screen shows it.
    print(stdout, result.message);
    if (!result.failure.isEmpty()) {
        printError(result.failure);
        co_return 1;
    }
    co_return 0;
}

// Several files, folders, ChordPro or chords-over-words text: every song a new one on top.
QCoro::Task<int> importSongFiles(QStringList paths) {
    SongFileTransfer transfer(songService());
    auto pending = transfer.importFiles(paths);
    const SongFileTransfer::ImportResult result = co_await pending;
    print(stdout, result.report);
    for (const QString& failure : result.failures)
        printError(failure);
    co_return result.failures.isEmpty() ? 0 : 1;
}

QCoro::Task<int> exportChordPro(QString folder) {
    SongFileTransfer transfer(songService());
    auto pending = transfer.exportChordPro(folder);
    const SongFileTransfer::ExportResult result = co_await pending;
    if (!result.failure.isEmpty()) {
        printError(result.failure);
        co_return 1;
    }
    co_return 0;
}

QCoro::Task<> runAndQuit(QCoro::Task<int> task) {
    int status = 1;
    try {
        status = co_await task;
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
    } catch (...) {
        printError(QStringLiteral("予期しないエラーで中断しました。"));
    }
    // Every write has been awaited; this also lets anything reported on the way be logged.
    drainStorage();
    QCoreApplication::exit(status);
}

} // namespace

bool CommandLine::wanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        bool toolkit = false;
        for (const ToolkitOption& option : kToolkitOptions) {
            if (argument == option.name) {
                toolkit = true;
                if (option.takesValue)
                    ++i;
                break;
            }
            if (option.takesValue && argument.startsWith(QByteArray(option.name) + '=')) {
                toolkit = true;
                break;
            }
        }
        if (!toolkit && !argument.startsWith("-qmljsdebugger"))
            return true;
    }
    return false;
}

int CommandLine::run(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same names as the window's, so that both use the same database file.
    QCoreApplication::setApplicationName(QStringLiteral("Verlume"));
    QCoreApplication::setOrganizationName(QStringLiteral("Verlume"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VERLUME_VERSION));
    // File problems are reported once, in the user's words, on standard error below.
    QLoggingCategory::setFilterRules(QStringLiteral("verlume.csv.warning=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Verlume keeps guitar chord sheets. Without options it opens its window;\n"
                       "with --export or --import it copies the song collection to or from a\n"
                       "CSV file, exactly as the IMPORT／EXPORT screen does, without a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("Write every song to <file> as CSV (UTF-8, CR LF), replacing the file."),
        QStringLiteral("file"));
    const QCommandLineOption importOption(
        QStringLiteral("import"),
        QStringLiteral("Update or add the songs of the CSV <file>, row by row, and print the\n"
                       "report to standard output."),
        QStringLiteral("file"));
    const QCommandLineOption exportChordProOption(
        QStringLiteral("export-chordpro"),
        QStringLiteral("Write every song to <folder> as one ChordPro file a song (.cho), "
                       "replacing files of the same name."),
        QStringLiteral("folder"));
    parser.addOption(exportOption);
    parser.addOption(importOption);
    parser.addOption(exportChordProOption);
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("With --import: more files or folders. CSV files are applied as above; "
                       "ChordPro (.cho, .chordpro, .chopro, .crd, .pro) and plain text with "
                       "chords over the words each add their songs as new songs."),
        QStringLiteral("[files...]"));

    // Exits with 0 for --help and --version, with 1 and a message for unknown options.
    parser.process(app);

    const bool exporting = parser.isSet(exportOption);
    const bool importing = parser.isSet(importOption);
    // Song files beyond one CSV: every path after --import, or a file that is no CSV.
    QStringList songFiles = parser.values(importOption) + parser.positionalArguments();
    const bool importingSongFiles =
        importing && !exporting && !parser.isSet(exportChordProOption) &&
        (songFiles.size() > 1 || !songFiles.first().endsWith(u".csv", Qt::CaseInsensitive));
    const bool exportingChordPro = parser.isSet(exportChordProOption) && !exporting && !importing &&
                                   parser.positionalArguments().isEmpty() &&
                                   parser.values(exportChordProOption).size() == 1;
    QString problem;
    if (importingSongFiles || exportingChordPro) {
        // The paths are looked at one by one as they are read or written.
    } else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
    else if (exporting == importing)
        problem = exporting ? QStringLiteral("give either --export or --import, not both")
                            : QStringLiteral("nothing to do");
    else if (parser.values(exporting ? exportOption : importOption).size() > 1)
        problem = QStringLiteral("give one file only");
    if (!problem.isEmpty()) {
        printError(problem + QStringLiteral("\n(see verlume --help)"));
        return 1;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        printError(QStringLiteral("Qt's SQLite driver (QSQLITE) is not installed."));
        return 1;
    }

    const QString path = parser.value(exporting ? exportOption : importOption);
    // One pass over the collection: SQLite's default page cache serves it as well as a large one.
    dbProvider().setCacheSize(2000);
    if (importingSongFiles || exportingChordPro) {
        const QString folder = parser.value(exportChordProOption);
        QMetaObject::invokeMethod(
            &app,
            [importingSongFiles, songFiles, folder] {
                runAndQuit(importingSongFiles ? importSongFiles(songFiles)
                                              : exportChordPro(folder));
            },
            Qt::QueuedConnection);
        return app.exec();
    }
    // Started from the event loop, so that its exit() always finds the loop running.
    QMetaObject::invokeMethod(
        &app, [exporting, path] { runAndQuit(exporting ? exportSongs(path) : importSongs(path)); },
        Qt::QueuedConnection);
    return app.exec();
}
