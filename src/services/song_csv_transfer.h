#pragma once

#include "models/song.h"
#include "util/csv.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>

class QSaveFile;
class SongService;

// Moves the song collection to a CSV file and back. The import/export screen and the command
// line both go through here, so a file written or read either way is the same.
class SongCsvTransfer {
public:
    // Rows applied per transaction. A failure replays its run row by row, so that the rows
    // before the failing one stay applied. Rows are decoded a run at a time.
    static constexpr qsizetype batchSize = 500;
    // Bytes of the export handed from the storage thread to the file at a time.
    static constexpr qsizetype exportPieceSize = 1 << 20;

    struct ReadResult {
        Csv::Table table;
        QString error; // empty when the file was read
    };

    struct ImportResult {
        // One line per applied row, then the column message when a row did not have four
        // fields.
        QString message;
        // Why the import ended early at a row (a database failure); empty otherwise. The rows
        // in `message` stay applied, nothing after them was.
        QString failure;

        // What the screen shows: the message, then the failure on a line of its own.
        QString text() const;
    };

    explicit SongCsvTransfer(SongService& songService)
        : m_songService(songService) {}

    // The export file's bytes: the header, then every song by descending sort key.
    QFuture<QByteArray> exportFile();

    // Writes the export file to `path` as the rows are read, through a temporary file, so that a
    // large collection is never held whole and a file already there is either replaced whole or
    // left as it was. Yields the error message for a file that cannot be written, or "" when
    // written; a failed read throws, with the file left as it was.
    QCoro::Task<QString> exportToFile(QString path);

    // Writes `bytes` as the file's whole new content through a temporary file, so that a file
    // already there is either replaced whole or left as it was. Yields the error message, or
    // "" when written.
    static QString writeFile(const QString& path, const QByteArray& bytes);

    // Reads and parses the whole file. A file that cannot be read or is not valid UTF-8 yields
    // no rows and an error message that says what to do.
    static ReadResult readFile(const QString& path);

    // Applies the rows after the first (the header), each updating the song with its id or
    // adding a new one, and stops at the first row without exactly four fields.
    QCoro::Task<ImportResult> importRows(Csv::Table table);

    static const QString columnMessage;

private:
    // Applies the songs of file rows firstRowNumber... as one transaction, or after a failure one
    // at a time, adding their lines (or the failure) to `result`. False once a row has failed.
    QCoro::Task<bool> applyRun(SongList run, qsizetype firstRowNumber, ImportResult& result);
    // Drops what was written and yields the message for the failure.
    static QString writeFailure(const QString& path, QSaveFile& file);

    SongService& m_songService;
};
