#include "services/song_file_transfer.h"

#include "dao/set_dao.h"
#include "db/storage_error.h"
#include "services/song_csv_transfer.h"
#include "services/song_service.h"
#include "util/chordpro.h"
#include "util/safe_file.h"
#include "util/text_decoding.h"
#include "util/uuid_util.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_LOGGING_CATEGORY(lcSongFiles, "verlume.songfiles")

namespace {

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StorageError& storageError) {
        qCDebug(lcSongFiles).noquote() << storageError.detail();
        if (!storageError.userMessage().isEmpty())
            return storageError.userMessage();
    } catch (const std::exception& other) {
        qCDebug(lcSongFiles).noquote() << other.what();
    } catch (...) {
    }
    return SongFileTransfer::tr("データベースに保存できませんでした。");
}

// What the import knows of the stored songs: enough to tell a song already there from a new one
// without holding the collection's markup.
struct Known {
    struct Stored {
        QString songId;
        QByteArray digest;
    };
    QHash<QString, QList<Stored>> byNames; // name and artist
    QHash<QString, QByteArray> byId;       // digest of name, artist and markup

    static QString names(const QString& songName, const QString& artistName) {
        return songName + QChar(0x1F) + artistName;
    }
    static QByteArray digest(const QString& songName, const QString& artistName,
                             const QString& source) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(names(songName, artistName).toUtf8());
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(source.toUtf8());
        return hash.result();
    }
    void add(const QString& songId, const QString& songName, const QString& artistName,
             const QString& source) {
        add(songId, songName, artistName, digest(songName, artistName, source));
    }
    void add(const QString& songId, const QString& songName, const QString& artistName,
             const QByteArray& d) {
        QList<Stored>& list = byNames[names(songName, artistName)];
        for (Stored& stored : list) {
            if (stored.songId == songId) {
                stored.digest = d;
                byId.insert(songId, d);
                return;
            }
        }
        list.append({songId, d});
        byId.insert(songId, d);
    }
};

enum class Fate { Add, Update, AlreadyThere, HeldBack, TooLong };

// A file read and not yet applied: its songs, or why it could not be read.
struct ReadFile {
    QString path;
    QString skipReason; // found by the walk: not read at all
    bool skipIsFailure = false;
    bool readElsewhere = false;
    QList<ChordPro::Song> songs;
    // Each song's digest, made where the file is read, off the thread that applies them.
    QList<QByteArray> digests;
    QList<Fate> fates;
    QString dropped;
    QString encoding;
    QString error;
    // The error comes from what the file holds, not from reading it.
    bool contentProblem = false;
    // Our own CSV: read and applied in its turn, as the CSV import does.
    bool csv = false;
};

// A song's line of the report from its template: %1 the song's name, %2 its artist.
QString songLine(const QString& line, const ChordPro::Song& song) {
    return line.arg(song.songName, song.artistName) + u'\n';
}

QString tooLongMessage(const ChordPro::Song& song) {
    return SongFileTransfer::tr("「%1」は楽譜が長すぎます（%2 文字。1 曲 %3 "
                                "文字まで）。この曲は読み込んでいません。")
        .arg(song.songName, QLocale().toString(song.source.size()),
             QLocale().toString(ChordSourceUtil::maxSourceLength));
}

// The file's lines of the report, counted into the result.
QString reportFile(const ReadFile& file, SongFileTransfer::ImportResult& result) {
    const QString shown = SongFileTransfer::shownPath(file.path);
    QString lines = shown + u'\n';
    if (!file.skipReason.isEmpty()) {
        lines += file.skipReason + u'\n';
        if (!file.readElsewhere)
            ++result.filesNotRead;
        if (file.skipIsFailure)
            result.failures.append(shown + QStringLiteral(": ") + file.skipReason);
        return lines;
    }
    if (!file.error.isEmpty()) {
        lines += file.error + u'\n';
        ++result.filesNotRead;
        (file.contentProblem ? result.contentProblems : result.failures)
            .append(shown + QStringLiteral(": ") + file.error);
        return lines;
    }
    if (!file.encoding.isEmpty())
        lines += SongFileTransfer::tr("%1 として読みました。").arg(file.encoding) + u'\n';
    for (qsizetype i = 0; i < file.songs.size(); ++i) {
        const ChordPro::Song& song = file.songs[i];
        switch (file.fates[i]) {
        case Fate::Add:
            lines += songLine(SongFileTransfer::tr("追加　%1 - %2"), song);
            ++result.added;
            break;
        case Fate::Update:
            lines += songLine(SongFileTransfer::tr("更新　%1 - %2"), song);
            ++result.updated;
            break;
        case Fate::AlreadyThere:
            lines += songLine(SongFileTransfer::tr("登録済み　%1 - %2"), song);
            ++result.alreadyThere;
            break;
        case Fate::HeldBack:
            lines += songLine(
                SongFileTransfer::tr("保留（同じ曲名とアーティスト名の曲があります）　%1 - %2"),
                song);
            break;
        case Fate::TooLong:
            lines += tooLongMessage(song) + u'\n';
            result.contentProblems.append(shown + QStringLiteral(": ") + tooLongMessage(song));
            break;
        }
    }
    if (!file.fates.isEmpty() && std::all_of(file.fates.cbegin(), file.fates.cend(),
                                             [](Fate fate) { return fate == Fate::TooLong; }))
        ++result.filesNotRead;
    if (file.songs.isEmpty())
        lines += SongFileTransfer::tr("曲がありません。") + u'\n';
    if (!file.dropped.isEmpty())
        lines += SongFileTransfer::tr("読み込まなかったもの: %1").arg(file.dropped) + u'\n';
    return lines;
}

void emitReport(const QString& lines, SongFileTransfer::ImportResult& result,
                const SongFileTransfer::Options& options) {
    result.report += lines;
    if (options.onReport)
        options.onReport(lines);
}

// Decides what becomes of each song read, against the stored songs and those of this run.
void decideFates(ReadFile& file, Known& known, bool holdSameName, SongList& toWrite,
                 SongList& heldBack) {
    file.fates.clear();
    for (qsizetype i = 0; i < file.songs.size(); ++i) {
        const ChordPro::Song& song = file.songs[i];
        if (song.source.size() > ChordSourceUtil::maxSourceLength) {
            file.fates.append(Fate::TooLong);
            continue;
        }
        const QByteArray& digest = file.digests[i];
        // Our own id: that song, updated unless it already reads the same.
        if (!song.songId.isEmpty() && known.byId.contains(song.songId)) {
            if (known.byId.value(song.songId) == digest) {
                file.fates.append(Fate::AlreadyThere);
                continue;
            }
            file.fates.append(Fate::Update);
            toWrite.append(Song{song.songId, song.songName, song.artistName, song.source, 0});
            known.add(song.songId, song.songName, song.artistName, digest);
            continue;
        }
        const QList<Known::Stored> sameNames =
            known.byNames.value(Known::names(song.songName, song.artistName));
        bool equal = false;
        for (const Known::Stored& stored : sameNames)
            equal = equal || stored.digest == digest;
        if (equal) {
            file.fates.append(Fate::AlreadyThere);
            continue;
        }
        // An id of ours that is not stored here (a file from another copy) is kept.
        const bool ownId = !song.songId.isEmpty() && !QUuid::fromString(song.songId).isNull();
        const Song record{ownId ? song.songId : UuidUtil::createUuid(), song.songName,
                          song.artistName, song.source, 0};
        if (!sameNames.isEmpty() && holdSameName) {
            file.fates.append(Fate::HeldBack);
            heldBack.append(record);
            continue;
        }
        file.fates.append(Fate::Add);
        toWrite.append(record);
        known.add(record.songId, song.songName, song.artistName, digest);
    }
}

// Adds the songs of the files with one transaction for all of them, or after a failure one a
// file, so that a file is added whole or not at all; then reports them in order.
QCoro::Task<> applyFiles(SongService& service, QList<ReadFile>& files, Known& known,
                         const SongFileTransfer::Options& options,
                         SongFileTransfer::ImportResult& result) {
    SongList all;
    QList<SongList> perFile;
    int withSongs = 0;
    for (ReadFile& file : files) {
        SongList toWrite;
        if (file.skipReason.isEmpty() && file.error.isEmpty())
            decideFates(file, known, options.holdSameName, toWrite, result.heldBack);
        if (!toWrite.isEmpty()) {
            all += toWrite;
            ++withSongs;
        }
        perFile.append(std::move(toWrite));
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
    for (qsizetype i = 0; i < files.size(); ++i) {
        ReadFile& file = files[i];
        if (error && !perFile[i].isEmpty()) {
            std::exception_ptr fileError = withSongs == 1 ? error : nullptr;
            if (withSongs > 1) {
                try {
                    auto pending = service.updateSongsFromCsv(perFile[i]);
                    co_await pending;
                } catch (...) {
                    fileError = std::current_exception();
                }
            }
            if (fileError)
                file.error = reasonOf(fileError) +
                             SongFileTransfer::tr("このファイルの曲は追加していません。");
        }
        emitReport(reportFile(file, result), result, options);
    }
    files.clear();
}

// Reads and parses one song file, CSV aside: those are read in their turn, as the CSV import
// reads them. Safe to run on any thread.
void readSongFile(ReadFile& read) {
    if (!read.skipReason.isEmpty())
        return;
    if (QFileInfo(read.path).suffix().toLower() == u"csv") {
        read.csv = true;
        return;
    }
    const SafeFile::ReadResult bytes =
        SafeFile::read(read.path, SongFileTransfer::maxSongFileBytes);
    if (!bytes.reason.isEmpty()) {
        read.error =
            SongFileTransfer::tr("ファイルを読み込めませんでした（%1）。").arg(bytes.reason);
        read.contentProblem = bytes.tooLarge;
        return;
    }
    if (bytes.bytes.isEmpty()) {
        read.error = SongFileTransfer::tr("ファイルが空です。何も読み込んでいません。");
        read.contentProblem = true;
        return;
    }
    const TextDecoding::Result decoded = TextDecoding::decode(bytes.bytes);
    if (!decoded.error.isEmpty()) {
        read.error = decoded.error;
        read.contentProblem = true;
        return;
    }
    read.encoding = decoded.encoding;
    const SongFormat& format = SongFileTransfer::formatOf(read.path, decoded.text);
    if (format.isCsv()) {
        read.csv = true;
        return;
    }
    const SongFormat::Read songs =
        format.read(decoded.text, QFileInfo(read.path).completeBaseName());
    if (!songs.error.isEmpty()) {
        read.error = songs.error + SongFileTransfer::tr("何も読み込んでいません。");
        read.contentProblem = true;
        return;
    }
    read.songs = songs.songs;
    read.dropped = songs.dropped;
    read.digests.reserve(read.songs.size());
    for (const ChordPro::Song& song : std::as_const(read.songs))
        read.digests.append(Known::digest(song.songName, song.artistName, song.source));
}

#ifdef Q_OS_UNIX
struct FileKey {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileKey&, const FileKey&) = default;
};
size_t qHash(const FileKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.device, key.inode);
}
#endif

// Whether a file without a suffix starts as a song's XML does.
bool looksLikeXmlSong(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(512);
    return head.contains("<song") && (head.contains("<?xml") || head.startsWith("<song"));
}

class Walker {
public:
    QList<SongFileTransfer::Entry> entries;

    void walkRoot(const QString& path) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            entries.append(
                {path, SongFileTransfer::tr("ファイルが見つかりません。"), true, false, true});
            return;
        }
        if (info.isDir()) {
            m_root = info.canonicalFilePath();
            const qsizetype before = entries.size();
            walkFolder(info.canonicalFilePath(), path, 0);
            const bool anySongFile = std::any_of(entries.cbegin() + before, entries.cend(),
                                                 [](const SongFileTransfer::Entry& entry) {
                                                     return entry.reason.isEmpty() || entry.failure;
                                                 });
            if (!anySongFile)
                entries.append(
                    {path, SongFileTransfer::tr("読み込める曲のファイルがありません。"), true});
            return;
        }
        // Named directly: read whatever its name, as the user asked.
        if (!seen(path))
            entries.append({path, {}, false});
    }

private:
    bool seen(const QString& path) {
#ifdef Q_OS_UNIX
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return false;
        const FileKey key{quint64(status.st_dev), quint64(status.st_ino)};
        if (m_seen.contains(key))
            return true;
        m_seen.insert(key);
        return false;
#else
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (m_seen.contains(canonical))
            return true;
        m_seen.insert(canonical);
        return false;
#endif
    }

    bool inside(const QString& canonical) const {
        return canonical == m_root || canonical.startsWith(m_root + u'/');
    }

    void walkFolder(const QString& canonical, const QString& shown, int depth) {
        if (seen(canonical)) {
            // A loop of links, or a folder reached twice: named, so that the report holds
            // every path under the folder.
            if (depth > 0)
                entries.append({shown, SongFileTransfer::tr("同じフォルダを別の名前で読みました。"),
                                false, true});
            return;
        }
        const QDir dir(shown);
        if (!dir.isReadable()) {
            entries.append(
                {shown,
                 SongFileTransfer::tr("フォルダを読めません（読み取りが許されていません）。"),
                 true});
            return;
        }
        const QFileInfoList list = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : list) {
            const QString path = entry.filePath();
            if (entry.fileName().endsWith(QStringLiteral(".verlume-tmp")))
                continue; // our own unfinished writes
            if (entry.isSymLink()) {
                const QString target = entry.canonicalFilePath();
                if (target.isEmpty()) {
                    entries.append({path, SongFileTransfer::tr("リンク先がありません。"), false});
                    continue;
                }
                if (!inside(target)) {
                    entries.append(
                        {path,
                         SongFileTransfer::tr("フォルダの外を指すリンクです。読み込んでいません。"),
                         false});
                    continue;
                }
            }
            if (entry.isDir()) {
                if (depth + 1 > SongFileTransfer::maxFolderDepth) {
                    entries.append(
                        {path,
                         SongFileTransfer::tr("フォルダが深すぎます（%1 階層まで読みます）。")
                             .arg(SongFileTransfer::maxFolderDepth),
                         false});
                    continue;
                }
                walkFolder(entry.canonicalFilePath(), path, depth + 1);
                continue;
            }
            // OpenSong keeps its songs in files without a suffix: those are looked into.
            const bool songFile =
                SongFormats::isSongFileSuffix(entry.suffix()) ||
                (entry.suffix().isEmpty() && entry.isFile() && looksLikeXmlSong(path));
            if (!entry.isFile()) {
                entries.append({path,
                                SongFileTransfer::tr("%1。", "a reason as a sentence")
                                    .arg(SafeFile::notRegularReason()),
                                songFile});
                continue;
            }
            if (!songFile) {
                entries.append({path, SongFileTransfer::tr("曲のファイルではありません。"), false});
                continue;
            }
            if (seen(path)) {
                entries.append({path, SongFileTransfer::tr("同じファイルを別の名前で読みました。"),
                                false, true});
                continue;
            }
            entries.append({path, {}, false});
        }
    }

    QString m_root;
#ifdef Q_OS_UNIX
    QSet<FileKey> m_seen;
#else
    QSet<QString> m_seen;
#endif
};

} // namespace

const SongFormat& SongFileTransfer::formatOf(const QString& path, const QString& text) {
    return SongFormats::of(path, text);
}

QString SongFileTransfer::shownPath(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}

QList<SongFileTransfer::Entry> SongFileTransfer::walk(const QStringList& paths) {
    Walker walker;
    for (const QString& path : paths)
        walker.walkRoot(path);
    return walker.entries;
}

QString SongFileTransfer::ImportResult::summary() const {
    return tr("%1、%2", "songs added, files not read")
        .arg(tr("%Ln 曲を追加", nullptr, added),
             tr("%Ln ファイルは読み込んでいません", nullptr, filesNotRead));
}

QString SongFileTransfer::ImportResult::text() const {
    QString text;
    for (const QString& path : notFound)
        text += path + u'\n';
    return text + report + summary() + u'\n';
}

int SongFileTransfer::ImportResult::exitStatus() const {
    if (!failures.isEmpty())
        return 1;
    return contentProblems.isEmpty() ? 0 : 2;
}

QCoro::Task<SongFileTransfer::ImportResult> SongFileTransfer::importFiles(QStringList paths,
                                                                          Options options) {
    ImportResult result;
    QList<Entry> files = walk(paths);
    // A path that stands for nothing is said first, not among the files.
    for (qsizetype i = 0; i < files.size();) {
        if (files[i].notFound) {
            const QString line = shownPath(files[i].path) + QStringLiteral(": ") + files[i].reason;
            result.notFound.append(line);
            result.failures.append(line);
            ++result.filesNotRead;
            files.removeAt(i);
        } else {
            ++i;
        }
    }
    // What is stored already, so that nothing is added twice.
    auto known = std::make_shared<Known>();
    {
        auto pendingKnown = m_songService.forEachSong([known](const Song& song) {
            known->add(song.songId, song.songName, song.artistName, song.source);
        });
        co_await pendingKnown;
    }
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
        for (const Entry& entry : files.mid(first, readAhead)) {
            ReadFile read;
            read.path = entry.path;
            read.skipReason = entry.reason;
            read.skipIsFailure = entry.failure;
            read.readElsewhere = entry.readElsewhere;
            chunk->append(std::move(read));
        }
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
                    auto pending = applyFiles(m_songService, batch, *known, options, result);
                    co_await pending;
                    batchSongs = 0;
                }
                continue;
            }
            // Our own CSV, exactly as the CSV import reads it, after the files before it.
            auto pendingBatch = applyFiles(m_songService, batch, *known, options, result);
            co_await pendingBatch;
            batchSongs = 0;
            SongCsvTransfer::ReadResult table = SongCsvTransfer::readFile(read.path);
            if (!table.error.isEmpty()) {
                read.error = table.error;
                emitReport(reportFile(read, result), result, options);
                continue;
            }
            auto pending = csv.importRows(std::move(table.table));
            const SongCsvTransfer::ImportResult applied = co_await pending;
            QString lines = shownPath(read.path) + u'\n' + applied.message;
            if (!applied.message.isEmpty() && !applied.message.endsWith(u'\n'))
                lines += u'\n';
            result.added += applied.added;
            result.updated += applied.updated;
            if (!applied.stop.isEmpty()) {
                if (!applied.stopShownInMessage)
                    lines += applied.stop + u'\n';
                const bool content =
                    applied.outcome == SongCsvTransfer::ImportResult::Outcome::Incomplete;
                (content ? result.contentProblems : result.failures)
                    .append(shownPath(read.path) + QStringLiteral(": ") + applied.stop);
                ++result.filesNotRead;
            }
            emitReport(lines, result, options);
            // The CSV's songs are stored now: the files after it are checked against them.
            auto pendingKnown = m_songService.forEachSong([known](const Song& song) {
                known->add(song.songId, song.songName, song.artistName, song.source);
            });
            co_await pendingKnown;
        }
    }
    auto pending = applyFiles(m_songService, batch, *known, options, result);
    co_await pending;
    co_return result;
}

QCoro::Task<SongFileTransfer::ImportResult> SongFileTransfer::importFiles(QStringList paths) {
    return importFiles(std::move(paths), Options{});
}

QCoro::Task<int> SongFileTransfer::addSongs(SongList songs) {
    for (Song& song : songs)
        song.itemSort = 0;
    auto pending = m_songService.updateSongsFromCsv(songs);
    const QList<int> outcomes = co_await pending;
    co_return int(outcomes.count(1));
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
    return SafeFile::write(path, text.toUtf8());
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
    return exportFolder(std::move(folder), QStringLiteral("chordpro"));
}

QCoro::Task<SongFileTransfer::ExportResult> SongFileTransfer::exportFolder(QString folder,
                                                                           QString formatId) {
    const SongFormat& format = SongFormats::byId(formatId);
    ExportResult result;
    if (!format.write || format.id != formatId) {
        result.failure = tr("この形式では書き出せません: %1").arg(formatId);
        co_return result;
    }
    if (!QDir().mkpath(folder)) {
        result.failure = tr("フォルダを作れませんでした: %1").arg(folder);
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
    // Unfinished files of a run that was killed are removed once, not looked for at every file.
    SafeFile::removeStaleTemporaries(folder);
    auto writing = std::make_shared<Writing>();
    writing->dir = QDir(folder);
    const QString suffix = u'.' + format.suffixes.first();
    const SongFormat::Writer write = format.write;
    auto pendingRead = m_songService.forEachSong([writing, suffix, write](const Song& song) {
        const QString base = safeFileName(song.songName);
        QString name = base;
        for (int n = 2; writing->used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        writing->used.insert(name.toLower());
        Writing* shared = writing.get();
        shared->pool.start([shared, song, write, path = shared->dir.filePath(name + suffix)] {
            const QByteArray bytes =
                write({song.songId, song.songName, song.artistName, song.source}).toUtf8();
            // Not flushed to disk one by one: that would make a folder of 2,000 songs take
            // seconds. Each file is still whole or absent under its name.
            SafeFile::Writer file(path, SafeFile::Writer::Staleness::Skip);
            const QString failure = file.open() && file.write(bytes) && file.commit(false)
                                        ? QString()
                                        : SafeFile::failureMessage(path, file.error());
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
