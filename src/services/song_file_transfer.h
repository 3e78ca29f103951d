#pragma once

#include "util/chord_source_util.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class SetDao;
class SongService;

// Brings songs in from files of any kind we read (our CSV, ChordPro, chords over words; several
// files and whole folders at once) and writes the collection out as one ChordPro file a song.
// The command line and the import/export screen both go through here.
class SongFileTransfer {
public:
    enum class Format { Csv, ChordPro, ChordsOverWords };

    struct ImportResult {
        // Per file: its path on a line, then what happened to it.
        QString report;
        // Files that could not be read or applied, each with its reason; they stopped nothing.
        QStringList failures;
        // Files that were read but whose content kept some of their songs out (an empty file,
        // an encoding that is not read, a CSV row without four fields), each with its reason.
        QStringList contentProblems;
        // The paths that stood for nothing to read (also among `failures`; not in `report`).
        QStringList notFound;

        // What a screen shows: the paths with nothing to read, then the report.
        QString text() const;
    };

    struct ExportResult {
        int written = 0;
        QString failure; // the first file that could not be written; empty when all were
    };

    explicit SongFileTransfer(SongService& songService)
        : m_songService(songService) {}

    // The kind of a file, from its name and, when the name does not say, its text.
    static Format formatOf(const QString& path, const QString& text);

    // The files a list of paths stands for: files as given, the song files of a folder by name.
    // A path that is neither adds a failure.
    static QStringList expand(const QStringList& paths, QStringList& failures);

    // Adds every song of the files, each file's songs in order and each song a new one on top;
    // a CSV file is applied as the CSV import applies it.
    QCoro::Task<ImportResult> importFiles(QStringList paths);

    // One ChordPro file a song (UTF-8, LF line ends) into `folder`, made if missing, each
    // written whole or not at all; a file that cannot be written stops none of the others. The
    // names come from the song names, made safe and unique.
    QCoro::Task<ExportResult> exportChordPro(QString folder);

    // A set as one ChordPro text: the set's name as a leading comment, then its songs in the
    // set's order, each song's chords in the set's key shift for it. Nothing when the set is gone.
    QCoro::Task<std::optional<QString>> chordProSet(SetDao& sets, QString playlistId,
                                                    ChordSpelling spelling = ChordSpelling::Sharps);

    // ChordPro text as a file (UTF-8, no byte order mark), written whole or not at all: a file
    // already there is replaced whole or left as it was, and only a regular file is replaced.
    // Yields the error message, or "" when written.
    static QString writeChordProFile(const QString& path, const QString& text);

    // A file name (without extension) for a song name: no path separators, no "..", no control
    // or reserved characters, never empty.
    static QString safeFileName(const QString& songName);

private:
    SongService& m_songService;
};
