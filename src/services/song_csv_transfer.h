#pragma once

#include "util/csv.h"

#include <QCoroTask>
#include <QString>

class SongService;

// Moves the song collection to a CSV file and back. The import/export screen and the command
// line both go through here, so a file written or read either way is the same.
class SongCsvTransfer {
public:
    // Rows applied per transaction. A failure replays its run row by row, so that the rows
    // before the failing one stay applied.
    static constexpr qsizetype batchSize = 500;

    struct ReadResult {
        Csv::Rows rows;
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

    // The export rows: the header, then every song by descending sort key.
    QCoro::Task<Csv::Rows> exportRows();

    // Writes the rows as the file's whole new content through a temporary file, so that a file
    // already there is either replaced whole or left as it was. Yields the error message, or
    // "" when written.
    static QString writeFile(const QString& path, const Csv::Rows& rows);

    // Reads and parses the whole file. A file that cannot be read or is not valid UTF-8 yields
    // no rows and an error message that says what to do.
    static ReadResult readFile(const QString& path);

    // Applies the rows after the first (the header), each updating the song with its id or
    // adding a new one, and stops at the first row without exactly four fields.
    QCoro::Task<ImportResult> importRows(Csv::Rows rows);

    static const QString columnMessage;

private:
    SongService& m_songService;
};
