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
        // Of the text as it is held: no conversion, since every song of a folder is hashed.
        const auto bytesOf = [](const QString& text) {
            return QByteArrayView(reinterpret_cast<const char*>(text.utf16()),
                                  text.size() * qsizetype(sizeof(char16_t)));
        };
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(bytesOf(songName));
        hash.addData(QByteArrayView("\0\0", 2));
        hash.addData(bytesOf(artistName));
        hash.addData(QByteArrayView("\0\0", 2));
        hash.addData(bytesOf(source));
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
    // Each song's digest, and an id should it be new, made where the file is read, off the
    // thread that applies them.
    QList<QByteArray> digests;
    QStringList freshIds;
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
        const Song record{ownId ? song.songId : file.freshIds[i], song.songName, song.artistName,
                          song.source, 0};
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

// A batch of files whose songs went to the storage as one job; reported once the job has ended.
struct SentBatch {
    QList<ReadFile> files;
    QList<SongList> perFile;
    int withSongs = 0;
    QFuture<QList<int>> write;
};

// Decides what becomes of the songs of the files and hands those to add or update to the
// storage as one transaction. The files are read on meanwhile; finishBatch reports them.
SentBatch sendBatch(SongService& service, QList<ReadFile>& files, Known& known, bool holdSameName,
                    SongList& heldBack) {
    SentBatch sent;
    sent.files = std::move(files);
    files.clear();
    SongList all;
    for (ReadFile& file : sent.files) {
        SongList toWrite;
        if (file.skipReason.isEmpty() && file.error.isEmpty())
            decideFates(file, known, holdSameName, toWrite, heldBack);
        if (!toWrite.isEmpty()) {
            all += toWrite;
            ++sent.withSongs;
        }
        sent.perFile.append(std::move(toWrite));
    }
    if (!all.isEmpty())
        sent.write = service.updateSongsFromCsv(all);
    return sent;
}

// Waits for the batch's transaction; after a failure adds its files one at a time, so that a
// file is added whole or not at all. Then reports the files in order.
QCoro::Task<> finishBatch(SongService& service, SentBatch& sent,
                          const SongFileTransfer::Options& options,
                          SongFileTransfer::ImportResult& result) {
    std::exception_ptr error;
    if (sent.write.isValid()) {
        try {
            QFuture<QList<int>> pending = sent.write;
            co_await pending;
        } catch (...) {
            error = std::current_exception();
        }
    }
    for (qsizetype i = 0; i < sent.files.size(); ++i) {
        ReadFile& file = sent.files[i];
        if (error && !sent.perFile[i].isEmpty()) {
            std::exception_ptr fileError = sent.withSongs == 1 ? error : nullptr;
            if (sent.withSongs > 1) {
                try {
                    auto pending = service.updateSongsFromCsv(sent.perFile[i]);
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
    sent = SentBatch{};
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
    read.freshIds.reserve(read.songs.size());
    for (const ChordPro::Song& song : std::as_const(read.songs)) {
        read.digests.append(Known::digest(song.songName, song.artistName, song.source));
        read.freshIds.append(UuidUtil::createUuid());
    }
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

// Walks the paths a piece at a time, so that the files found first are read while the rest of
// the tree is walked. Folders are entered where they stand in their parent's listing.
class Walker {
public:
    explicit Walker(QStringList paths)
        : m_paths(std::move(paths)) {}

    // The next `count` entries, fewer only at the end; none when the walk has ended.
    QList<SongFileTransfer::Entry> next(qsizetype count) {
        QList<SongFileTransfer::Entry> entries;
        while (entries.size() < count && step(entries)) {
        }
        return entries;
    }

private:
    struct Folder {
        QFileInfoList list;
        qsizetype at = 0;
        int depth = 0;
    };

    void add(QList<SongFileTransfer::Entry>& entries, SongFileTransfer::Entry entry) {
        if (entry.reason.isEmpty() || entry.failure)
            m_anySongFile = true;
        entries.append(std::move(entry));
    }

    // One entry looked at, or a path begun or ended; false once every path is walked.
    bool step(QList<SongFileTransfer::Entry>& entries) {
        if (!m_folders.isEmpty()) {
            Folder& folder = m_folders.last();
            if (folder.at == folder.list.size()) {
                m_folders.removeLast();
                return true;
            }
            const QFileInfo entry = folder.list[folder.at++];
            lookAt(entry, folder.depth, entries);
            return true;
        }
        if (!m_rootShown.isEmpty()) {
            if (!m_anySongFile)
                entries.append({m_rootShown,
                                SongFileTransfer::tr("読み込める曲のファイルがありません。"),
                                true});
            m_rootShown.clear();
            return true;
        }
        if (m_nextPath == m_paths.size())
            return false;
        walkRoot(m_paths[m_nextPath++], entries);
        return true;
    }

    void walkRoot(const QString& path, QList<SongFileTransfer::Entry>& entries) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            entries.append(
                {path, SongFileTransfer::tr("ファイルが見つかりません。"), true, false, true});
            return;
        }
        if (info.isDir()) {
            m_root = info.canonicalFilePath();
            m_rootShown = path;
            m_anySongFile = false;
            enterFolder(m_root, path, 0, entries);
            return;
        }
        // Named directly: read whatever its name, as the user asked.
        if (!seen(path))
            entries.append({path, {}, false});
    }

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

    void enterFolder(const QString& canonical, const QString& shown, int depth,
                     QList<SongFileTransfer::Entry>& entries) {
        if (seen(canonical)) {
            // A loop of links, or a folder reached twice: named, so that the report holds
            // every path under the folder.
            if (depth > 0)
                add(entries, {shown, SongFileTransfer::tr("同じフォルダを別の名前で読みました。"),
                              false, true});
            return;
        }
        const QDir dir(shown);
        if (!dir.isReadable()) {
            add(entries,
                {shown,
                 SongFileTransfer::tr("フォルダを読めません（読み取りが許されていません）。"),
                 true});
            return;
        }
        m_folders.append(
            {dir.entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             0, depth});
    }

    void lookAt(const QFileInfo& entry, int depth, QList<SongFileTransfer::Entry>& entries) {
        const QString path = entry.filePath();
        if (SafeFile::isTemporary(entry.fileName()))
            return; // unfinished writes of ours, also those a sync engine carried in
        if (entry.isSymLink()) {
            const QString target = entry.canonicalFilePath();
            if (target.isEmpty()) {
                add(entries, {path, SongFileTransfer::tr("リンク先がありません。"), false});
                return;
            }
            if (!inside(target)) {
                add(entries,
                    {path,
                     SongFileTransfer::tr("フォルダの外を指すリンクです。読み込んでいません。"),
                     false});
                return;
            }
        }
        if (entry.isDir()) {
            if (depth + 1 > SongFileTransfer::maxFolderDepth) {
                add(entries, {path,
                              SongFileTransfer::tr("フォルダが深すぎます（%1 階層まで読みます）。")
                                  .arg(SongFileTransfer::maxFolderDepth),
                              false});
                return;
            }
            enterFolder(entry.canonicalFilePath(), path, depth + 1, entries);
            return;
        }
        // OpenSong keeps its songs in files without a suffix: those are looked into.
        const bool songFile =
            SongFormats::isSongFileSuffix(entry.suffix()) ||
            (entry.suffix().isEmpty() && entry.isFile() && looksLikeXmlSong(path));
        if (!entry.isFile()) {
            add(entries, {path,
                          SongFileTransfer::tr("%1。", "a reason as a sentence")
                              .arg(SafeFile::notRegularReason()),
                          songFile});
            return;
        }
        if (!songFile) {
            add(entries, {path, SongFileTransfer::tr("曲のファイルではありません。"), false});
            return;
        }
        if (seen(path)) {
            add(entries,
                {path, SongFileTransfer::tr("同じファイルを別の名前で読みました。"), false, true});
            return;
        }
        add(entries, {path, {}, false});
    }

    QStringList m_paths;
    qsizetype m_nextPath = 0;
    QList<Folder> m_folders;
    QString m_root;
    QString m_rootShown; // the folder being walked, as it was given
    bool m_anySongFile = false;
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
    Walker walker(paths);
    QList<Entry> entries;
    for (QList<Entry> more = walker.next(1024); !more.isEmpty(); more = walker.next(1024))
        entries += more;
    return entries;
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

namespace {

// Files read on the pool's threads: some dozens a piece, several pieces ahead of the one applied,
// so that the threads never wait for the storage and the storage seldom for them; what is held
// stays bounded by the pieces ahead and the batches, not by the folder.
constexpr qsizetype readPiece = 64;
constexpr qsizetype piecesAhead = 8;
// A batch goes to the storage when it is full, or earlier when the storage has nothing to do.
constexpr qsizetype fewestSongsSent = 100;

struct ReadPiece {
    std::shared_ptr<QList<ReadFile>> files;
    QFuture<void> done;
};

ReadPiece startReading(const QList<SongFileTransfer::Entry>& entries) {
    auto piece = std::make_shared<QList<ReadFile>>();
    piece->reserve(entries.size());
    for (const SongFileTransfer::Entry& entry : entries) {
        ReadFile read;
        read.path = entry.path;
        read.skipReason = entry.reason;
        read.skipIsFailure = entry.failure;
        read.readElsewhere = entry.readElsewhere;
        piece->append(std::move(read));
    }
    // The threads read into the list in place: it lives until they are done with it, also when
    // the import ends early on an error.
    QFuture<void> done = QtConcurrent::map(*piece, readSongFile).then([piece] {});
    return {std::move(piece), std::move(done)};
}

} // namespace

QCoro::Task<SongFileTransfer::ImportResult> SongFileTransfer::importFiles(QStringList paths,
                                                                          Options options) {
    ImportResult result;
    // What is stored already, so that nothing is added twice: read on the storage thread while
    // the folders are walked here.
    auto known = std::make_shared<Known>();
    QFuture<void> pendingKnown = m_songService.forEachSong([known](const Song& song) {
        known->add(song.songId, song.songName, song.artistName, song.source);
    });
    Walker walker(paths);
    bool walked = false;
    QList<ReadPiece> reading;
    const auto readAhead = [&] {
        while (reading.size() < piecesAhead && !walked) {
            QList<Entry> entries = walker.next(readPiece);
            walked = entries.isEmpty();
            // A path that stands for nothing is said first, not among the files.
            for (qsizetype i = 0; i < entries.size();) {
                if (entries[i].notFound) {
                    const QString line =
                        shownPath(entries[i].path) + QStringLiteral(": ") + entries[i].reason;
                    result.notFound.append(line);
                    result.failures.append(line);
                    ++result.filesNotRead;
                    entries.removeAt(i);
                } else {
                    ++i;
                }
            }
            if (!entries.isEmpty())
                reading.append(startReading(entries));
        }
    };
    readAhead();
    co_await pendingKnown;

    SongCsvTransfer csv(m_songService);
    // Files read and waiting to be added together: a folder of one-song files is a few
    // transactions, not one a file. One batch at a time is with the storage.
    QList<ReadFile> batch;
    qsizetype batchSongs = 0;
    SentBatch sent;
    while (!reading.isEmpty()) {
        const ReadPiece piece = reading.takeFirst();
        QFuture<void> pieceRead = piece.done;
        co_await pieceRead;
        readAhead();
        for (ReadFile& read : *piece.files) {
            if (!read.csv) {
                batchSongs += read.songs.size();
                batch.append(std::move(read));
                if (batchSongs < SongCsvTransfer::batchSize)
                    continue;
                auto finished = finishBatch(m_songService, sent, options, result);
                co_await finished;
                sent =
                    sendBatch(m_songService, batch, *known, options.holdSameName, result.heldBack);
                batchSongs = 0;
                continue;
            }
            // Our own CSV, exactly as the CSV import reads it, after the files before it.
            {
                auto finished = finishBatch(m_songService, sent, options, result);
                co_await finished;
                sent =
                    sendBatch(m_songService, batch, *known, options.holdSameName, result.heldBack);
                auto last = finishBatch(m_songService, sent, options, result);
                co_await last;
                batchSongs = 0;
            }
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
            auto pendingStored = m_songService.forEachSong([known](const Song& song) {
                known->add(song.songId, song.songName, song.artistName, song.source);
            });
            co_await pendingStored;
        }
        // The storage is idle: what is read so far goes now rather than when the batch is full.
        if (batchSongs >= fewestSongsSent && (!sent.write.isValid() || sent.write.isFinished())) {
            auto finished = finishBatch(m_songService, sent, options, result);
            co_await finished;
            sent = sendBatch(m_songService, batch, *known, options.holdSameName, result.heldBack);
            batchSongs = 0;
        }
    }
    auto finished = finishBatch(m_songService, sent, options, result);
    co_await finished;
    sent = sendBatch(m_songService, batch, *known, options.holdSameName, result.heldBack);
    auto last = finishBatch(m_songService, sent, options, result);
    co_await last;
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
