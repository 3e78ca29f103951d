#pragma once

#include "models/song.h"
#include "util/chord_source_util.h"
#include "util/song_format.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SetDao;
class SongService;

// Brings songs in from files of any kind the format table reads (several files and whole folder
// trees at once) and writes the collection out as one ChordPro file a song.
// The command line and the import/export screen both go through here.
class SongFileTransfer {
    Q_DECLARE_TR_FUNCTIONS(SongFileTransfer)

public:
    struct ImportResult {
        // Per file: its path on a line, then what happened to it.
        QString report;
        // Song files that could not be read or applied, each with its reason; they stopped
        // nothing.
        QStringList failures;
        // Song files that were read but whose content kept some of their songs out (an empty
        // file, an encoding that is not read, a CSV row without four fields), each with its
        // reason.
        QStringList contentProblems;
        // The paths that stood for nothing to read (also among `failures`; not in `report`).
        QStringList notFound;
        int added = 0;
        int updated = 0;
        int alreadyThere = 0;
        // Files named in the report and not read: the failures and content problems, and files
        // of a folder that are no song files.
        int filesNotRead = 0;
        // Songs whose name and artist a stored song has with other markup, held back for the
        // caller's decision when it asked for that (see Options::holdSameName).
        SongList heldBack;

        // "n 曲を追加、m ファイルは読み込んでいません".
        QString summary() const;
        // What a screen shows: the paths with nothing to read, the report, the summary.
        QString text() const;
        // 0 when every song file was imported (or already there); 2 when a file's content kept
        // songs out; 1 when a failure did.
        int exitStatus() const;
    };

    struct Options {
        // Handed each file's lines of the report once its songs are stored, so that a run
        // stopped half way has said which files went in.
        std::function<void(const QString& lines)> onReport;
        // Songs whose name and artist are stored with other markup go to `heldBack` instead of
        // being added.
        bool holdSameName = false;
    };

    struct ExportResult {
        int written = 0;
        QString failure; // the first file that could not be written; empty when all were
    };

    // How deep a folder import goes below the folder it was given.
    static constexpr int maxFolderDepth = 16;
    // The largest song file read (a ChordPro file of many songs; CSV has its own limit).
    static constexpr qint64 maxSongFileBytes = qint64(16) << 20;

    explicit SongFileTransfer(SongService& songService)
        : m_songService(songService) {}

    // The format of a file, from its name and, when the name does not say, its text.
    static const SongFormat& formatOf(const QString& path, const QString& text);

    struct Entry {
        QString path;
        // Why the path is not read ("" for a file to read); reported as it is found.
        QString reason;
        // The reason is a failure of a song file (counts in the exit status), not a file that is
        // no song file.
        bool failure = false;
        // A second name (a link) of a file read under another: named, not counted as unread.
        bool readElsewhere = false;
        // The path given stands for nothing at all.
        bool notFound = false;
    };
    // The files a list of paths stands for: files as given; for a folder, every file below it to
    // `maxFolderDepth`, song files to read and the others with their reason, links followed only
    // inside the folder and no file twice.
    static QList<Entry> walk(const QStringList& paths);

    // Adds the songs of the files, each file's songs in order and each song a new one on top; a
    // song equal to a stored one (name, artist and markup) is not added again, and a song
    // carrying one of our ids updates that song. A CSV file is applied as the CSV import
    // applies it.
    QCoro::Task<ImportResult> importFiles(QStringList paths, Options options);
    QCoro::Task<ImportResult> importFiles(QStringList paths);
    // Adds songs held back by an import, as new songs on top.
    QCoro::Task<int> addSongs(SongList songs);

    // One ChordPro file a song (UTF-8, LF line ends) into `folder`, made if missing, each
    // written whole or not at all; a file that cannot be written stops none of the others. The
    // names come from the song names, made safe and unique. Each file carries the song's id.
    QCoro::Task<ExportResult> exportChordPro(QString folder);
    // The same in another format of the table that has a writer ("openlyrics"), each file named
    // with the format's first suffix.
    QCoro::Task<ExportResult> exportFolder(QString folder, QString formatId);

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

    // A path as one line of a report: line breaks and other control characters in a file's name
    // shown as escapes.
    static QString shownPath(const QString& path);

private:
    SongService& m_songService;
};
