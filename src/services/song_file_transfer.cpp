#include "services/song_file_transfer.h"

#include "dao/set_dao.h"
#include "db/storage_error.h"
#include "services/song_csv_transfer.h"
#include "services/song_service.h"
#include "util/chordpro.h"
#include "util/chords_over_words.h"
#include "util/text_decoding.h"
#include "util/uuid_util.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSongFiles, "verlume.songfiles")

namespace {

const QStringList songFileSuffixes = {QStringLiteral("csv"),    QStringLiteral("txt"),
                                      QStringLiteral("cho"),    QStringLiteral("chordpro"),
                                      QStringLiteral("chopro"), QStringLiteral("crd"),
                                      QStringLiteral("pro")};

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StorageError& storageError) {
        qCWarning(lcSongFiles).noquote() << storageError.detail();
        if (!storageError.userMessage().isEmpty())
            return storageError.userMessage();
    } catch (const std::exception& other) {
        qCWarning(lcSongFiles).noquote() << other.what();
    } catch (...) {
    }
    return QStringLiteral("データベースに保存できませんでした。");
}

// A file read and not yet applied: its songs, or why it could not be read.
struct ReadFile {
    QString path;
    SongList songs;
    QString dropped;
    QString error;
    // The error comes from what the file holds, not from reading it.
    bool contentProblem = false;
    // Our own CSV: read and applied in its turn, as the CSV import does.
    bool csv = false;
};

void reportFile(const ReadFile& file, SongFileTransfer::ImportResult& result) {
    result.report += file.path + u'\n';
    if (!file.error.isEmpty()) {
        result.report += file.error + u'\n';
        (file.contentProblem ? result.contentProblems : result.failures)
            .append(file.path + QStringLiteral(": ") + file.error);
        return;
    }
    for (const Song& song : file.songs)
        result.report += QStringLiteral("追加　") + song.songName + QStringLiteral(" - ") +
                         song.artistName + u'\n';
    if (file.songs.isEmpty())
        result.report += QStringLiteral("曲がありません。\n");
    if (!file.dropped.isEmpty())
        result.report += QStringLiteral("読み込まなかったもの: ") + file.dropped + u'\n';
}

// Adds the songs of the files with one transaction for all of them, or after a failure one a
// file, so that a file is added whole or not at all; then reports them in order.
QCoro::Task<> applyFiles(SongService& service, QList<ReadFile>& files,
                         SongFileTransfer::ImportResult& result) {
    SongList all;
    int withSongs = 0;
    for (const ReadFile& file : std::as_const(files)) {
        if (file.error.isEmpty() && !file.songs.isEmpty()) {
            all += file.songs;
            ++withSongs;
        }
    }
    std::exception_ptr error;
    if (!all.isEmpty()) {
        try {
            auto pending = service.updateSongsFromCsv(all);
            co_await pending;
        } catch (...) {
            error = std::current_exception();
        }
    }
    for (ReadFile& file : files) {
        if (error && file.error.isEmpty() && !file.songs.isEmpty()) {
            std::exception_ptr fileError = withSongs == 1 ? error : nullptr;
            if (withSongs > 1) {
                try {
                    auto pending = service.updateSongsFromCsv(file.songs);
                    co_await pending;
                } catch (...) {
                    fileError = std::current_exception();
                }
            }
            if (fileError)
                file.error =
                    reasonOf(fileError) + QStringLiteral("このファイルの曲は追加していません。");
        }
        reportFile(file, result);
    }
    files.clear();
}

QString writeFailure(const QString& path, const QString& reason) {
    return QStringLiteral("書き出せませんでした: %1（%2）").arg(path, reason);
}

#ifdef Q_OS_LINUX
// A new file written unnamed in its folder, then given its name in one step that fails if the
// name has been taken meanwhile: nothing half-written is ever seen, not even after a crash, and
// no temporary name is left behind. Nothing when this file system or system cannot; the caller
// then goes the portable way.
std::optional<QString> writeUnnamedThenLink(const QString& path, const QByteArray& bytes) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return std::nullopt;
    // A failed write leaves nothing: the unnamed file goes with its descriptor.
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step =
            ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            const QString reason = qt_error_string(step < 0 ? errno : ENOSPC);
            ::close(descriptor);
            return writeFailure(path, reason);
        }
        written += step;
    }
    const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(descriptor);
    const bool linked = ::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD,
                                 QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW) == 0;
    ::close(descriptor);
    // Not linked (the name is taken, or there is no /proc): the caller goes the other way.
    return linked ? std::optional<QString>(QString()) : std::nullopt;
}
#endif

// Writes a file so that it never stands half-written under its name: a file already there is
// replaced through QSaveFile (flushed to disk, then renamed over it); a new one is written
// unnamed and then named (Linux), or beside its name and renamed into place. The new ones skip
// the flush to disk, which costs a few milliseconds a file here and would make a folder of
// 2,000 songs take seconds.
QString writeWhole(const QString& path, const QByteArray& bytes) {
#ifdef Q_OS_LINUX
    // Tried first: an export mostly goes to a new or emptied folder.
    if (const std::optional<QString> written = writeUnnamedThenLink(path, bytes))
        return *written;
#endif
    if (QFileInfo::exists(path)) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return {};
        const QString reason = file.errorString();
        file.cancelWriting();
        return writeFailure(path, reason);
    }
    const QString partPath = path + QStringLiteral(".part");
    QFile part(partPath);
    if (part.open(QIODevice::WriteOnly) && part.write(bytes) == bytes.size() && part.flush()) {
        part.close();
        if (QFile::rename(partPath, path))
            return {};
    }
    const QString reason = part.errorString();
    part.close();
    QFile::remove(partPath);
    return writeFailure(path, reason);
}

} // namespace

SongFileTransfer::Format SongFileTransfer::formatOf(const QString& path, const QString& text) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv")
        return Format::Csv;
    if (ChordPro::isChordProSuffix(suffix))
        return Format::ChordPro;
    if (text.startsWith(QStringLiteral("ID,SONG NAME,")))
        return Format::Csv;
    return ChordPro::looksLikeChordPro(text) ? Format::ChordPro : Format::ChordsOverWords;
}

QStringList SongFileTransfer::expand(const QStringList& paths, QStringList& failures) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList entries =
                QDir(path).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
            const qsizetype before = files.size();
            for (const QFileInfo& entry : entries) {
                if (songFileSuffixes.contains(entry.suffix().toLower()))
                    files.append(entry.filePath());
            }
            if (files.size() == before)
                failures.append(path + QStringLiteral(": 読み込める曲のファイルがありません。"));
        } else if (info.exists()) {
            files.append(path);
        } else {
            failures.append(path + QStringLiteral(": ファイルが見つかりません。"));
        }
    }
    return files;
}

namespace {

// Reads and parses one song file, CSV aside: those are read in their turn, as the CSV import
// reads them. Safe to run on any thread.
void readSongFile(ReadFile& read) {
    if (QFileInfo(read.path).suffix().toLower() == u"csv") {
        read.csv = true;
        return;
    }
    QByteArray bytes;
    read.error = SongCsvTransfer::readBytes(read.path, bytes);
    if (read.error.isEmpty() && bytes.isEmpty()) {
        read.error = QStringLiteral("ファイルが空です。何も読み込んでいません。");
        read.contentProblem = true;
    }
    if (!read.error.isEmpty())
        return;
    const TextDecoding::Result decoded = TextDecoding::decode(bytes);
    if (!decoded.error.isEmpty()) {
        read.error = decoded.error;
        read.contentProblem = true;
        return;
    }
    const SongFileTransfer::Format format = SongFileTransfer::formatOf(read.path, decoded.text);
    if (format == SongFileTransfer::Format::Csv) {
        read.csv = true;
        return;
    }
    const QString baseName = QFileInfo(read.path).completeBaseName();
    ChordPro::ReadResult songs;
    if (format == SongFileTransfer::Format::ChordPro) {
        songs = ChordPro::read(decoded.text, baseName);
    } else {
        const QString markup = ChordsOverWords::toMarkup(decoded.text);
        if (!markup.trimmed().isEmpty())
            songs.songs.append({.songName = baseName, .source = markup});
    }
    read.songs.reserve(songs.songs.size());
    for (const ChordPro::Song& song : std::as_const(songs.songs))
        read.songs.append(
            Song{UuidUtil::createUuid(), song.songName, song.artistName, song.source, 0});
    read.dropped = ChordPro::droppedSummary(songs);
}

} // namespace

QCoro::Task<SongFileTransfer::ImportResult> SongFileTransfer::importFiles(QStringList paths) {
    ImportResult result;
    const QStringList files = expand(paths, result.failures);
    result.notFound = result.failures;
    SongCsvTransfer csv(m_songService);
    // Files read and waiting to be added together: a folder of one-song files is a few
    // transactions, not one a file.
    QList<ReadFile> batch;
    qsizetype batchSongs = 0;
    // Read and parsed some hundreds at a time on the pool's threads, off the user-interface
    // thread, the next ones while these are stored; applied here, in file order.
    constexpr qsizetype readAhead = 256;
    const auto startReading = [&files](qsizetype first) {
        auto chunk = std::make_shared<QList<ReadFile>>();
        for (const QString& path : files.mid(first, readAhead))
            chunk->append(ReadFile{path, {}, {}, {}});
        return std::pair{chunk, QtConcurrent::map(*chunk, readSongFile)};
    };
    auto [nextChunk, nextReads] = startReading(0);
    for (qsizetype first = 0; first < files.size(); first += readAhead) {
        co_await nextReads;
        const std::shared_ptr<QList<ReadFile>> readFiles = nextChunk;
        if (first + readAhead < files.size())
            std::tie(nextChunk, nextReads) = startReading(first + readAhead);
        for (ReadFile& read : *readFiles) {
            if (!read.csv) {
                batchSongs += read.songs.size();
                batch.append(std::move(read));
                if (batchSongs >= SongCsvTransfer::batchSize) {
                    auto pending = applyFiles(m_songService, batch, result);
                    co_await pending;
                    batchSongs = 0;
                }
                continue;
            }
            // Our own CSV, exactly as the CSV import reads it, after the files before it.
            auto pendingBatch = applyFiles(m_songService, batch, result);
            co_await pendingBatch;
            batchSongs = 0;
            SongCsvTransfer::ReadResult table = SongCsvTransfer::readFile(read.path);
            if (!table.error.isEmpty()) {
                read.error = table.error;
                reportFile(read, result);
                continue;
            }
            auto pending = csv.importRows(std::move(table.table));
            const SongCsvTransfer::ImportResult applied = co_await pending;
            result.report += read.path + u'\n' + applied.message;
            if (!applied.message.isEmpty() && !applied.message.endsWith(u'\n'))
                result.report += u'\n';
            if (!applied.stop.isEmpty()) {
                if (!applied.stopShownInMessage)
                    result.report += applied.stop + u'\n';
                const bool content =
                    applied.outcome == SongCsvTransfer::ImportResult::Outcome::Incomplete;
                (content ? result.contentProblems : result.failures)
                    .append(read.path + QStringLiteral(": ") + applied.stop);
            }
        }
    }
    auto pending = applyFiles(m_songService, batch, result);
    co_await pending;
    co_return result;
}

QString SongFileTransfer::ImportResult::text() const {
    QString text;
    for (const QString& path : notFound)
        text += path + u'\n';
    return text + report;
}

QCoro::Task<std::optional<QString>> SongFileTransfer::chordProSet(SetDao& sets, QString playlistId,
                                                                  ChordSpelling spelling) {
    auto pending = sets.getSet(playlistId);
    const PlaylistSet set = co_await pending;
    if (set.isEmpty())
        co_return std::nullopt;
    QList<ChordPro::SetEntry> entries;
    entries.reserve(set.entries.size());
    for (const SetEntry& entry : set.entries)
        entries.append({entry.song.songName, entry.song.artistName, entry.song.source,
                        int(entry.songKey), entry.song.songId});
    co_return ChordPro::writeSet(set.playlist.name, entries, spelling);
}

QString SongFileTransfer::writeChordProFile(const QString& path, const QString& text) {
    return SongCsvTransfer::writeFile(path, text.toUtf8());
}

QString SongFileTransfer::safeFileName(const QString& songName) {
    QString name;
    name.reserve(songName.size());
    for (const QChar c : songName) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F ||
                             c.category() == QChar::Other_Control ||
                             c.category() == QChar::Other_Format;
        static const QString reserved = QStringLiteral("/\\:*?\"<>|");
        name += control || reserved.contains(c) ? u'_' : c;
    }
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("."));
    // Windows drops spaces and dots at the end of a name, and a leading dot hides a file.
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    if (name.size() > 100)
        name.truncate(100);
    static const QSet<QString> windowsDevices = {
        QStringLiteral("con"),  QStringLiteral("prn"),  QStringLiteral("aux"),
        QStringLiteral("nul"),  QStringLiteral("com1"), QStringLiteral("com2"),
        QStringLiteral("com3"), QStringLiteral("com4"), QStringLiteral("lpt1"),
        QStringLiteral("lpt2"), QStringLiteral("lpt3")};
    if (windowsDevices.contains(name.toLower()))
        name += u'_';
    if (name.isEmpty())
        name = QStringLiteral("song");
    return name;
}

QCoro::Task<SongFileTransfer::ExportResult> SongFileTransfer::exportChordPro(QString folder) {
    ExportResult result;
    if (!QDir().mkpath(folder)) {
        result.failure = QStringLiteral("フォルダを作れませんでした: %1").arg(folder);
        co_return result;
    }
    // Each song is named on the storage thread as it is read, and its file is written on the
    // pool's threads meanwhile: the writing starts with the first song, not after the last.
    struct Writing {
        QDir dir;
        // Names differing only in case are one file on macOS and Windows.
        QSet<QString> used;
        QMutex mutex;
        int written = 0;
        QString failure;
        QThreadPool pool;
    };
    auto writing = std::make_shared<Writing>();
    writing->dir = QDir(folder);
    auto pendingRead = m_songService.forEachSong([writing](const Song& song) {
        const QString base = safeFileName(song.songName);
        QString name = base;
        for (int n = 2; writing->used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        writing->used.insert(name.toLower());
        Writing* shared = writing.get();
        shared->pool.start(
            [shared, song, path = shared->dir.filePath(name + QStringLiteral(".cho"))] {
                const QString failure =
                    writeWhole(path, ChordPro::write(song.songName, song.artistName, song.source, 0,
                                                     ChordSpelling::Sharps, song.songId)
                                         .toUtf8());
                const QMutexLocker lock(&shared->mutex);
                if (failure.isEmpty())
                    ++shared->written;
                else if (shared->failure.isEmpty())
                    shared->failure = failure;
            });
    });
    std::exception_ptr readError;
    try {
        co_await pendingRead;
    } catch (...) {
        readError = std::current_exception();
    }
    // The files begun are finished either way, before the pool goes.
    auto pendingWrites = QtConcurrent::run([writing] { writing->pool.waitForDone(); });
    co_await pendingWrites;
    if (readError)
        std::rethrow_exception(readError);
    result.written = writing->written;
    result.failure = writing->failure;
    co_return result;
}
