#pragma once

#include "models/song.h"
#include "util/csv.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>

class QIODevice;
class SongService;

// Moves the song collection to a CSV file and back. The import/export screen and the command
// line both go through here, so a file written or read either way is the same.
class SongCsvTransfer {
    Q_DECLARE_TR_FUNCTIONS(SongCsvTransfer)

public:
    // Rows applied in the first transaction; later runs grow to 16 times as many. A failure
    // replays its run row by row, so that the rows before the failing one stay applied. Rows are
    // decoded a run at a time.
    static constexpr qsizetype batchSize = 500;
    // Bytes of the export handed from the storage thread to the file at a time.
    static constexpr qsizetype exportPieceSize = 1 << 20;
    // The largest file an import reads: the whole file is held in memory while it is applied.
    static constexpr qint64 maxImportBytes = qint64(1) << 30;

    struct ReadResult {
        Csv::Table table;
        QString error; // empty when the file was read
    };

    struct ImportResult {
        enum class Outcome {
            Complete,   // every song row of the file was applied
            Incomplete, // the file's content stopped the import, or it holds no song rows
            Cancelled,  // the user stopped it between runs
            Failed,     // the database failed at a row
        };
        Outcome outcome = Outcome::Complete;
        // One line per applied row, then the column message when a row did not have four
        // fields.
        QString message;
        // Why the import ended before the file's last row, on one line that names the row; or
        // why nothing was applied. Empty when every row was applied. The rows in `message` stay
        // applied, nothing after them was.
        QString stop;
        // True when `stop` is already said by `message` (the column message), so that the screen
        // shows it once; the command line still prints `stop`, which names the row.
        bool stopShownInMessage = false;
        // The rows applied, by what they did.
        int added = 0;
        int updated = 0;

        // What the screen shows: the message, then the reason for the stop on a line of its own.
        QString text() const;
        // The command line's exit status: 0 every row applied, 2 the file's content kept some
        // rows from being applied, 1 a failure stopped the import.
        int exitStatus() const;
    };

    // Between runs of an import: the rows done so far (after the header) and of the whole file.
    // Returning false cancels the import before its next run.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;

    explicit SongCsvTransfer(SongService& songService)
        : m_songService(songService) {}

    // Writes the export file (the header, then every song by descending sort key) to `path` as
    // the rows are read, through a temporary file beside it,
    // so that a large collection is never held whole and a file already there is either replaced
    // whole or left as it was. Only a regular file is replaced. Yields the error message, or ""
    // when written; a failed read throws, with the file left as it was.
    QCoro::Task<QString> exportToFile(QString path);
    // The same bytes written to an open device (standard output) as they are read. Yields the
    // error message, or "" when written.
    QCoro::Task<QString> exportToDevice(QIODevice* device);

    // Writes `bytes` as the file's whole new content through a temporary file, so that a file
    // already there is either replaced whole or left as it was. Yields the error message, or
    // "" when written.
    static QString writeFile(const QString& path, const QByteArray& bytes);
    // The same with the bytes of `source` from its start, read a piece at a time.
    static QString writeFile(const QString& path, QIODevice& source);

    // The name of the temporary file that `pid` writes while it exports to `path`. One left by a
    // process that is gone is removed by the next export to the same place.
    static QString temporaryPath(const QString& path, qint64 pid);

    // Reads and parses the whole file, which must be a regular file of at most maxImportBytes.
    // A file that cannot be read or is not valid UTF-8 yields no rows and an error message that
    // says what to do. Safe to call on any thread.
    static ReadResult readFile(const QString& path);
    // The bytes of a regular file of at most maxImportBytes; the message that says why not, or
    // an empty text. Pipes, devices and folders are refused without waiting on them.
    static QString readBytes(const QString& path, QByteArray& bytes);

    // Applies the rows after the first (the header), each updating the song with its id or
    // adding a new one, and stops at the first row without exactly four fields.
    QCoro::Task<ImportResult> importRows(Csv::Table table, Progress progress = {});

    // The message that ends the report at a row without four fields, in the chosen language.
    static QString columnMessage();

private:
    // Applies the songs of file rows firstRowNumber... as one transaction, or after a failure one
    // at a time, adding their lines (or the failure) to `result`. False once a row has failed.
    QCoro::Task<bool> applyRun(SongList run, qsizetype firstRowNumber, ImportResult& result);

    SongService& m_songService;
};
