/*
 * Keeps a library of songs and sets in step with plain text files in a folder that a sync engine
 * may carry between devices. Storage commits, watcher events and a one-second tick all arm one
 * timer, which starts a pass. A pass checks the folder, applies outside changes to the storage,
 * and only then writes the library's own changes back. Both halves share a map from relative path
 * to entry, holding size, modification time, id and content digest, which tells an outside edit
 * from a local one. The map is saved after each round and loaded when a folder is set.
 */
#include "sync/library_folder.h"

#include "db/database_provider.h"
#include "db/storage_error.h"
#include "db/storage_messages.h"
#include "services/app_services.h"
#include "sync/library_files.h"
#include "util/chord_source_util.h"
#include "util/chordpro.h"
#include "util/safe_file.h"
#include "util/uuid_util.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcSync, "verlume.sync")

namespace {

// These two names are also the prefixes of the entry keys, such as "songs/x.cho", so a key's kind
// is told by how it starts.
const QString songsName = QStringLiteral("songs");
const QString setsName = QStringLiteral("sets");
// Without the dot, as it is compared with QFileInfo::suffix().
const QString setSuffix = QStringLiteral("txt");
// Tells a library folder from an empty mount point whose drive is unplugged.
const QString markerName = QStringLiteral(".verlume-library");

// Fingerprint of what a song file says, used to see whether song and file still agree. The zero
// byte between fields keeps "ab" + "c" apart from "a" + "bc"; its length is given because a
// literal would otherwise end at the zero. Neither the id nor the sort position is hashed, so the
// same text under another id gives the same digest, and reordering songs rewrites no file.
QByteArray songDigest(const QString& name, const QString& artist, const QString& source) {
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(name.toUtf8());
    h.addData(QByteArrayView("\0", 1));
    h.addData(artist.toUtf8());
    h.addData(QByteArrayView("\0", 1));
    h.addData(source.toUtf8());
    return h.result();
}

// Fingerprint of a set: its name and its members in order, so moving a song within the set changes
// it. Member titles are left out, so a set is not rewritten merely because one of its songs was
// renamed.
QByteArray setDigest(const QString& name, const QList<LibraryFiles::SetMember>& members) {
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(name.toUtf8());
    for (const auto& m : members) {
        h.addData(QByteArrayView("\0", 1));
        h.addData(m.songId.toUtf8());
        h.addData(QByteArray::number(m.keyShift));
        // "-" stands for no capo, which must differ from capo 0: with key shift 2 the bytes are
        // "2-" and "20".
        h.addData(m.capo ? QByteArray::number(*m.capo) : QByteArray("-"));
    }
    return h.result();
}

QString songTitle(const QString& name, const QString& artist) {
    return artist.isEmpty() ? name : name + QStringLiteral(" - ") + artist;
}

// A file of the folder as text. Only a regular file is read: a link there, which a sync engine
// may have carried in from another device, is not followed (it could lead to any file of this
// one, which would then be stored and written back into the folder for every device).
bool readText(const QString& path, QString* text, QString* error) {
    // A song is at most 256 K characters; a file many times that is no song of ours.
    const SafeFile::ReadResult read = SafeFile::read(
        path, qint64(ChordSourceUtil::maxSourceLength) * 4 + 4096, SafeFile::Follow::NoLinks);
    // An empty reason means success. On failure the text is left as the caller had it, which the
    // conflict list relies on when an original is missing.
    if (!read.reason.isEmpty()) {
        *error = read.reason;
        return false;
    }
    *text = QString::fromUtf8(read.bytes);
    return true;
}

// Writes a whole file of the folder. A link in its place is replaced, never written through.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    // The folder's temporaries are swept when syncing starts, not at every file.
    SafeFile::Writer file(path, SafeFile::Writer::Staleness::Skip,
                          SafeFile::Writer::Links::Replace);
    // The first step that fails ends the chain, and its error is the one reported beside the path.
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    *error = LibraryFolder::tr("%1（%2）", "a file and why it was not written")
                 .arg(QDir::toNativeSeparators(path), file.error());
    return false;
}

bool parseSong(const QString& path, ChordPro::Song* song, QString* error) {
    QString text;
    if (!readText(path, &text, error))
        return false;
    const auto result = ChordPro::read(text, QFileInfo(path).completeBaseName());
    if (result.songs.isEmpty()) {
        *error = LibraryFolder::tr("no song in it");
        return false;
    }
    *song = result.songs.first();
    // The size counts UTF-16 units, not bytes, and a song of exactly the maximum length still
    // passes.
    if (song->source.size() > ChordSourceUtil::maxSourceLength) {
        *error = LibraryFolder::tr("longer than %1 characters")
                     .arg(QLocale().toString(ChordSourceUtil::maxSourceLength));
        return false;
    }
    return true;
}

// A set counts as read only if it has a name; an empty name is the failure sign, and the reason
// comes from readSet through the same error string.
bool parseSet(const QString& path, LibraryFiles::SetFile* set, QString* error) {
    QString text;
    if (!readText(path, &text, error))
        return false;
    *set = LibraryFiles::readSet(text, error);
    return !set->name.isEmpty();
}

// Turns a stored row into the form a set file uses, so that both sides can be compared and hashed
// alike. The title stays empty here; writeOut fills it in from the song list.
LibraryFiles::SetMember memberOf(const RelateSongToPlaylist& r) {
    LibraryFiles::SetMember m{r.songId, int(r.songKey), {}, {}};
    if (r.capo)
        m.capo = int(*r.capo);
    return m;
}

// Rethrows the stored exception only to sort it by type. The detail goes to the log, and the
// caller gets a text fit for a notice; anything but a StorageError gives the general "not stored".
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StorageError& e) {
        // SQLite's own text goes to the log; the user reads the cause in their words.
        qCWarning(lcSync).noquote() << e.detail();
        return e.userMessage().isEmpty() ? StorageMessages::reasonOf(e) : e.userMessage();
    } catch (const std::exception& e) {
        qCWarning(lcSync).noquote() << e.what();
    } catch (...) {
    }
    return LibraryFolder::tr("not stored");
}

} // namespace

LibraryFolder::LibraryFolder(AppServices& services, QString statePath, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_statePath(std::move(statePath)) {
    m_timer.setSingleShot(true);
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle,
    // so runPass must catch what its steps throw.
    connect(&m_timer, &QTimer::timeout, this, [this] { runPass(); });
    // A commit of songs or sets is written out; the storage says which tables each touched.
    connect(&m_services.databaseProvider(), &DatabaseProvider::tablesChanged, this,
            [this](const QStringList& tables) {
                for (const QString& table : tables) {
                    // One matching table is enough to arm the timer. Commits made by a pass while
                    // reading files can arrive here too; the pass they cause finds matching
                    // digests and leaves those files alone.
                    if (table == u"songs" || table == u"playlists" ||
                        table == u"relate_song_to_playlist") {
                        libraryChanged();
                        return;
                    }
                }
            });
    // Once a second: a sleep seen as a gap between ticks, and now and then a rescan that catches
    // what the watcher missed (a folder that came back).
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A zero last tick means no tick yet, so the first one after a folder is set is not taken
        // for a sleep.
        const bool slept = m_lastTick && now - m_lastTick > 5000;
        // Due in each wall-clock second divisible by 15: at 30,400 ms the second is 30 and 30 % 15
        // is 0. A tick that misses that second leaves the rescan to a later one.
        const bool due = now / 1000 % 15 == 0;
        m_lastTick = now;
        // While paused every tick asks for a pass, since a missing folder cannot be relied on to
        // send watcher events when it returns.
        if (slept || due || m_paused)
            folderTouched();
    });
}

LibraryFolder::~LibraryFolder() {
    // A pass waits on the storage with `this` in its frame: let it end before we go.
    m_timer.stop();
    m_poll.stop();
    // Set before waiting, so that the running pass does not go round again and a pass started
    // meanwhile returns at once.
    m_stopping = true;
    if (m_running) {
        // The storage's answers reach the suspended pass through the event loop, so a nested loop
        // has to turn here; simply blocking would keep the pass from ever ending.
        QEventLoop loop;
        connect(this, &LibraryFolder::passFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QString LibraryFolder::songsDir() const {
    return m_folder + u'/' + songsName;
}
QString LibraryFolder::setsDir() const {
    return m_folder + u'/' + setsName;
}

// Switches to another folder, or turns syncing off when the path is empty. What is known of the
// old folder is dropped before the new state is loaded, because entries left over would make
// missing files look like deletions.
void LibraryFolder::setFolder(const QString& path) {
    // Made absolute and cleaned, so "lib" and "lib/" count as the same folder and setting it again
    // does nothing.
    const QString folder = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    if (folder == m_folder)
        return;
    if (!folder.isEmpty()) {
        // Syncing a live database corrupts it: refuse a folder that holds ours.
        const QString dbDir = QFileInfo(m_services.databaseProvider().filePath()).absolutePath();
        const QString canonicalDb = QFileInfo(dbDir).canonicalFilePath();
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        // Both spellings of each path are compared, so a symbolic link does not hide the overlap.
        // The added slash keeps siblings apart: /a/lib holds /a/lib/db but not /a/library. A
        // canonical path is empty when the folder does not exist yet, hence the check for empty.
        for (const QString& d : {dbDir, canonicalDb}) {
            for (const QString& f : {folder, canonicalFolder}) {
                if (!d.isEmpty() && !f.isEmpty() && (d == f || d.startsWith(f + u'/'))) {
                    emit notice(tr("ライブラリフォルダーにデータベースを置くことはでき"
                                   "ません（同期で壊れます）。"
                                   "別のフォルダーを選んでください。"));
                    return;
                }
            }
        }
    }
    delete m_watcher;
    m_watcher = nullptr;
    m_timer.stop();
    m_poll.stop();
    m_folder = folder;
    m_entries.clear();
    m_badFiles.clear();
    m_conflictList.clear();
    emit folderChanged();
    emit conflictsChanged();
    setPaused(false);
    if (m_folder.isEmpty())
        return;
    loadState();
    // Asks the next pass to clear leftover temporaries, once per folder set and not on each pass.
    m_sweep = true;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &LibraryFolder::folderTouched);
    m_lastTick = 0;
    m_poll.start();
    // A zero delay runs the first pass from the event loop, after setFolder has returned to its
    // caller.
    m_timer.start(0);
}

// Arms the timer for a local change. A pending pass is only ever brought forward, never put off,
// so a steady stream of commits cannot hold syncing back: with 200 ms left and a delay of 1000 ms
// the timer is left as it is.
void LibraryFolder::libraryChanged() {
    if (m_folder.isEmpty())
        return;
    if (!m_timer.isActive() || m_timer.remainingTime() > m_writeDelay)
        m_timer.start(m_writeDelay);
}

// The same for a change in the folder, with its own delay. Both share one timer, so the earlier
// deadline wins and a single pass serves both directions.
void LibraryFolder::folderTouched() {
    if (m_folder.isEmpty())
        return;
    if (!m_timer.isActive() || m_timer.remainingTime() > m_readDelay)
        m_timer.start(m_readDelay);
}

// Finishes when a pass that began after the call is done. If one is running already it may have
// read past the caller's change, so another round is requested; passFinished comes only after that
// round, unless the folder check fails or the object is being destroyed.
QCoro::Task<> LibraryFolder::syncNow() {
    if (m_running) {
        m_again = true;
        co_await qCoro(this, &LibraryFolder::passFinished);
        co_return;
    }
    co_await runPass();
}

// Acts only when the state flips, so a folder that stays away gives one notice and not one at
// every tick. The reason is used only when pausing.
void LibraryFolder::setPaused(bool paused, const QString& why) {
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    if (paused)
        emit notice(why);
    else if (!m_folder.isEmpty())
        emit notice(tr("ライブラリフォルダーが戻りました。同期を続けます。"));
}

// Decides whether a pass may go on, and pauses syncing if not. This must come before files are
// listed: an unplugged drive shows an empty folder, which readIn would otherwise take for the
// deletion of every song and set.
bool LibraryFolder::checkFolder() {
    if (m_folder.isEmpty())
        return false;
    QDir dir(m_folder);
    // A folder new to this library is made; one in use that is gone is an unplugged drive.
    if (m_entries.isEmpty() && !dir.exists())
        dir.mkpath(QStringLiteral("."));
    // Read after the folder may have been made. A missing marker matters only when entries exist;
    // without entries the folder is new and the marker is written below.
    const bool marked = QFileInfo::exists(dir.filePath(markerName));
    if (!dir.exists() || (!marked && !m_entries.isEmpty())) {
        setPaused(true,
                  tr("ライブラリフォルダー %1 が見つかりません。同期を止めています。ライブラリの"
                     "曲は消していません。")
                      .arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    if (!marked) {
        QString error;
        if (!writeFile(dir.filePath(markerName),
                       "A Verlume library: songs/ and sets/ are kept in step.\n", &error)) {
            setPaused(true, tr("ライブラリフォルダーに書き込めません: %1").arg(error));
            return false;
        }
    }
    // No entries means this library has no history with the folder. readIn then keeps a conflict
    // copy when a file differs from the stored song, instead of simply taking the file.
    m_firstUse = m_entries.isEmpty();
    if (!dir.mkpath(songsName) || !dir.mkpath(setsName)) {
        setPaused(true, tr("ライブラリフォルダーに書き込めません。"));
        return false;
    }
    setPaused(false);
    return true;
}

// Called in each round because QFileSystemWatcher drops a directory that is removed; one that has
// come back must be added again. Only the missing ones are added.
void LibraryFolder::watch() {
    const QStringList wanted{m_folder, songsDir(), setsDir()};
    QStringList missing;
    for (const QString& d : wanted)
        if (!m_watcher->directories().contains(d))
            missing.append(d);
    if (!missing.isEmpty())
        m_watcher->addPaths(missing);
}

// Runs rounds until no one asks for another. Only one pass runs at a time, since it is suspended
// at each storage call and a second one would change the entries under it; a call made meanwhile
// just sets m_again.
QCoro::Task<> LibraryFolder::runPass() {
    if (m_stopping)
        co_return;
    if (m_running) {
        m_again = true;
        co_return;
    }
    m_running = true;
    do {
        m_again = false;
        // Ends the pass without touching entries or state, so they still describe the folder when
        // it comes back.
        if (!checkFolder())
            break;
        if (m_sweep) {
            // What a killed run was writing: its files are written again from the library.
            m_sweep = false;
            SafeFile::removeStaleTemporaries(m_folder);
            SafeFile::removeStaleTemporaries(songsDir());
            SafeFile::removeStaleTemporaries(setsDir());
        }
        watch();
        std::exception_ptr failure;
        try {
            // Reading comes first, so that outside edits are in the library before it is compared
            // with the files. If reading throws, writing is skipped for this round.
            auto in = readIn();
            co_await in;
            auto out = writeOut();
            co_await out;
        } catch (...) {
            failure = std::current_exception();
        }
        // The storage has reported the failure already; the next pass tries again.
        if (failure)
            qCWarning(lcSync).noquote() << "sync pass failed:" << errorText(failure);
        // Saved after a failed round too, since the entries already record the files handled
        // before the failure.
        saveState();
    } while (m_again && !m_stopping);
    m_running = false;
    // Sent after m_running is cleared and as the last step: the destructor and syncNow wait for
    // it, and the object may be gone soon afterwards.
    emit passFinished();
}

// Brings outside changes into the storage in a fixed order: changed songs, vanished songs, changed
// sets, vanished sets, then the list of conflict copies. A file that fails is reported and skipped
// without stopping the rest.
QCoro::Task<> LibraryFolder::readIn() {
    SongService& songService = m_services.songService();
    PlaylistService& playlistService = m_services.playlistService();
    const bool firstUse = m_firstUse;
    int added = 0;
    int alreadyThere = 0;
    bool songCreated = false;

    struct Seen {
        QString rel;
        QFileInfo info;
    };
    QList<Seen> songFiles, setFiles, copies;
    // Every song and set file found, readable or not. A file that cannot be parsed is still
    // present, so its song is not mistaken for deleted.
    QSet<QString> present;
    // Lists the files directly in one folder; subfolders are not searched. Conflict copies are set
    // aside before they reach the present files, so they are never read in as songs or sets of
    // their own.
    auto list = [&](const QString& dirName, bool songs) {
        QDir dir(m_folder + u'/' + dirName);
        const auto infos = dir.entryInfoList(QDir::Files, QDir::NoSort);
        for (const QFileInfo& info : infos) {
            const QString name = info.fileName();
            // Our own unfinished writes, also those of another device that an engine carried.
            if (SafeFile::isTemporary(name))
                continue;
            if (songs ? !ChordPro::isChordProSuffix(info.suffix().toLower())
                      : info.suffix().toLower() != setSuffix)
                continue;
            Seen seen{dirName + u'/' + name, info};
            if (LibraryFiles::isConflictCopy(name)) {
                copies.append(seen);
                continue;
            }
            present.insert(seen.rel);
            (songs ? songFiles : setFiles).append(seen);
        }
    };
    list(songsName, true);
    list(setsName, false);

    // Size and modification time stand in for the content, so an untouched folder is checked
    // without opening its files. A file with no entry counts as changed.
    auto changed = [&](const Seen& s) {
        const auto it = m_entries.constFind(s.rel);
        return it == m_entries.cend() || it->size != s.info.size() ||
               it->mtime != s.info.lastModified().toMSecsSinceEpoch();
    };
    // The signature of size and time makes each bad version be announced once. The file is tried
    // again at every pass, but a new notice comes only when it has been altered.
    auto reportBad = [&](const Seen& s, const QString& why) {
        const QString sig = QStringLiteral("%1:%2")
                                .arg(s.info.size())
                                .arg(s.info.lastModified().toMSecsSinceEpoch());
        if (m_badFiles.value(s.rel) == sig)
            return;
        m_badFiles.insert(s.rel, sig);
        emit notice(tr("%1 を読めませんでした（%2）。読み飛ばしました。").arg(s.rel, why));
    };
    auto stamp = [](Entry& e, const QFileInfo& info) {
        e.size = info.size();
        e.mtime = info.lastModified().toMSecsSinceEpoch();
    };

    // Every song's text is needed only to find a song written by hand among the stored ones.
    std::optional<QHash<QByteArray, QString>> byContent;
    // Ids whose known file is still there. Files read below are added, which is how a rename is
    // seen: when a.cho becomes b.cho, reading b.cho records the id, and the loss of a.cho then
    // deletes nothing.
    QHash<QString, QString> pathById;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it.key().startsWith(songsName + u'/') && present.contains(it.key()))
            pathById.insert(it->id, it.key());

    // Songs first, so that a set arriving with its songs finds them.
    for (const Seen& s : songFiles) {
        if (!changed(s))
            continue;
        ChordPro::Song parsed;
        QString error;
        if (!parseSong(s.info.filePath(), &parsed, &error)) {
            reportBad(s, error);
            continue;
        }
        m_badFiles.remove(s.rel);
        ++m_filesRead;
        Entry e;
        stamp(e, s.info);
        QString id = parsed.songId;
        std::exception_ptr failure;
        bool duplicate = false;
        try {
            Song stored;
            if (!id.isEmpty()) {
                auto pending = songService.getSongById(id);
                stored = co_await pending;
            }
            if (!stored.isEmpty()) {
                if (stored.songName != parsed.songName || stored.artistName != parsed.artistName ||
                    stored.source != parsed.source) {
                    // A folder new to this library holds another version of a stored song: the
                    // stored one is kept beside it as a conflict copy, for the player to choose.
                    if (firstUse) {
                        // The copy has to be on disk before the stored song is overwritten. If it
                        // cannot be written the file is skipped, and the stored version stays as
                        // it was.
                        const QFileInfo original(s.info);
                        const QString copy = original.absolutePath() + u'/' +
                                             original.completeBaseName() +
                                             QStringLiteral(" (conflicted copy %1 Verlume).")
                                                 .arg(QDateTime::currentDateTime().toString(
                                                     QStringLiteral("yyyy-MM-dd hhmmss"))) +
                                             original.suffix();
                        QString error;
                        if (!writeFile(copy,
                                       ChordPro::write(stored.songName, stored.artistName,
                                                       stored.source, 0, ChordSpelling::Sharps, id)
                                           .toUtf8(),
                                       &error)) {
                            reportBad(s, error);
                            continue;
                        }
                        // The folder was listed before this copy existed, so it is added by hand
                        // to show up in this pass's conflicts.
                        copies.append(
                            Seen{songsName + u'/' + QFileInfo(copy).fileName(), QFileInfo(copy)});
                    }
                    // The stored sort position is passed back, so an outside edit does not move
                    // the song in the list.
                    auto write = songService.updateSong(Song{id, parsed.songName, parsed.artistName,
                                                             parsed.source, stored.itemSort});
                    co_await write;
                }
                // Storage and file now agree. The flag makes writeOut note the digest without
                // writing the file, which would give it a new time and send it round to the other
                // devices again.
                e.adopt = true;
            } else {
                // Filled at most once in a pass, and only when a file's id is missing or unknown
                // here, since it loads the text of every song.
                if (!byContent) {
                    byContent.emplace();
                    auto pendingAll = songService.getSongs();
                    const SongList all = co_await pendingAll;
                    for (const Song& stored : all)
                        byContent->insert(
                            songDigest(stored.songName, stored.artistName, stored.source),
                            stored.songId);
                }
                const QString same =
                    byContent->value(songDigest(parsed.songName, parsed.artistName, parsed.source));
                if (!same.isEmpty() && same != id) {
                    // The same song under another id or none: the stored one stands for it.
                    duplicate = pathById.contains(same);
                    id = same;
                    ++alreadyThere;
                } else {
                    const bool ours = !id.isEmpty();
                    if (!ours)
                        id = UuidUtil::createUuid();
                    auto create = songService.createSong(
                        Song{id, parsed.songName, parsed.artistName, parsed.source, 0});
                    co_await create;
                    // Keeps the lookup current, so a later file in this pass with the same text
                    // finds this song instead of creating it twice.
                    byContent->insert(songDigest(parsed.songName, parsed.artistName, parsed.source),
                                      id);
                    songCreated = true;
                    ++added;
                    // A file written by hand gets our id written into it.
                    e.adopt = ours;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // No entry is stored for a failed file, so it still counts as changed and the next pass
        // tries it again.
        if (failure) {
            reportBad(s, errorText(failure));
            continue;
        }
        if (duplicate) {
            QFile::remove(s.info.filePath());
            continue;
        }
        e.id = id;
        pathById.insert(id, s.rel);
        m_entries.insert(s.rel, e);
    }

    // Song files that are gone: a deletion elsewhere, unless the song was renamed to another
    // file, or changed here since it was written (then it is kept and written again).
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it.key().startsWith(songsName + u'/') || present.contains(it.key())) {
            ++it;
            continue;
        }
        const Entry gone = it.value();
        // Erased whatever happens next. If the song is kept, it has no file on record any more,
        // and writeOut writes it out under a free name.
        it = m_entries.erase(it);
        if (pathById.contains(gone.id))
            continue;
        auto pending = songService.getSongById(gone.id);
        const Song stored = co_await pending;
        if (stored.isEmpty())
            continue;
        // An equal digest means the song is still as it was when file and library last agreed, so
        // only the deletion is news. Any difference is a local edit, which wins over the deletion.
        if (songDigest(stored.songName, stored.artistName, stored.source) == gone.digest) {
            auto remove = songService.deleteSong(gone.id);
            co_await remove;
        } else {
            emit notice(tr("「%1」はライブラリフォルダーで削除されましたが、ここで変更され"
                           "ていたため残しました。")
                            .arg(stored.songName));
        }
    }

    // Sets.
    auto pendingTitles = songService.getSongTitles();
    // Fetched after the song steps, so songs that came or went in this very pass are counted
    // rightly.
    const SongList titles = co_await pendingTitles;
    QSet<QString> known;
    for (const Song& s : titles)
        known.insert(s.songId);
    QSet<QString> setIds;
    for (const Seen& s : setFiles) {
        const Entry old = m_entries.value(s.rel);
        // An unchanged set file is read again if songs were missing from it and new ones have
        // since arrived; its size and time alone would never bring it back.
        const bool retry = old.incomplete && (songCreated || firstUse);
        if (!changed(s) && !retry) {
            setIds.insert(old.id);
            continue;
        }
        LibraryFiles::SetFile set;
        QString error;
        if (!parseSet(s.info.filePath(), &set, &error)) {
            reportBad(s, error);
            continue;
        }
        m_badFiles.remove(s.rel);
        ++m_filesRead;
        Entry e;
        stamp(e, s.info);
        // A file with its own id is taken as it stands. One without gets a new id and is not
        // adopted, so writeOut writes it again with the id in it.
        e.adopt = !set.playlistId.isEmpty();
        if (set.playlistId.isEmpty())
            set.playlistId = UuidUtil::createUuid();
        SongList songs;
        QList<LibraryFiles::SetMember> members;
        for (const auto& m : std::as_const(set.members)) {
            if (known.contains(m.songId)) {
                songs.append(Song{m.songId, {}, {}, {}, 0});
                members.append(m);
            } else {
                // The set is stored without the songs that are not here yet. The flag keeps
                // writeOut from replacing the file, which would lose them for the other devices as
                // well.
                e.incomplete = true;
            }
        }
        std::exception_ptr failure;
        try {
            auto pendingPlaylist = playlistService.getPlaylistById(set.playlistId);
            const Playlist stored = co_await pendingPlaylist;
            QList<LibraryFiles::SetMember> storedMembers;
            if (!stored.isEmpty()) {
                auto pendingMembers = playlistService.getMembers(set.playlistId);
                const auto rows = co_await pendingMembers;
                for (const auto& r : rows)
                    storedMembers.append(memberOf(r));
            }
            if (stored.isEmpty()) {
                auto create =
                    playlistService.createPlaylist(Playlist{set.playlistId, set.name, 0}, songs);
                co_await create;
                if (firstUse)
                    ++added;
            } else if (stored.name != set.name || storedMembers != members) {
                // An update is made only when name or members differ, so re-reading an equal set
                // causes no commit and thus no further pass.
                auto update = playlistService.updaetPlaylist(
                    Playlist{set.playlistId, set.name, stored.itemSort}, songs);
                co_await update;
            }
            // The song list given to the service carries ids only, so key shift and capo follow in
            // a call for each member. Members with neither are passed over.
            if (stored.isEmpty() || storedMembers != members) {
                for (const auto& m : std::as_const(members)) {
                    if (m.keyShift == 0 && !m.capo)
                        continue;
                    auto shift = m_services.relateSongToPlaylistService().updateSongKeyAndCapo(
                        set.playlistId, m.songId, m.keyShift,
                        m.capo ? std::optional<qint64>(*m.capo) : std::nullopt);
                    co_await shift;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            reportBad(s, errorText(failure));
            continue;
        }
        e.id = set.playlistId;
        setIds.insert(e.id);
        m_entries.insert(s.rel, e);
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it.key().startsWith(setsName + u'/') || present.contains(it.key())) {
            ++it;
            continue;
        }
        const Entry gone = it.value();
        it = m_entries.erase(it);
        // A set whose id turned up in another file was renamed, not deleted.
        if (setIds.contains(gone.id))
            continue;
        auto pendingPlaylist = playlistService.getPlaylistById(gone.id);
        const Playlist stored = co_await pendingPlaylist;
        if (stored.isEmpty())
            continue;
        auto pendingMembers = playlistService.getMembers(gone.id);
        const auto rows = co_await pendingMembers;
        QList<LibraryFiles::SetMember> storedMembers;
        for (const auto& r : rows)
            storedMembers.append(memberOf(r));
        // As with songs: deleted only if it is unchanged since file and library last agreed.
        if (setDigest(stored.name, storedMembers) == gone.digest) {
            auto remove = playlistService.deletePlaylist(gone.id);
            co_await remove;
        } else {
            emit notice(
                tr("セット「%1」はライブラリフォルダーで削除されましたが、ここで変更されていた"
                   "ため残しました。")
                    .arg(stored.name));
        }
    }

    if (firstUse && (added || alreadyThere))
        emit notice(alreadyThere ? tr("ライブラリフォルダーを取り込みました: %1、%2。")
                                       .arg(tr("%Ln 曲を追加", nullptr, added),
                                            tr("%Ln 曲はすでにあります", nullptr, alreadyThere))
                                 : tr("ライブラリフォルダーを取り込みました: %1。")
                                       .arg(tr("%Ln 曲を追加", nullptr, added)));

    // Conflict copies: both versions stay until the player keeps one.
    QVariantList conflicts;
    for (const Seen& s : copies) {
        // Keeps the folder part up to and including the slash, so the copy is paired with the
        // original in the same folder.
        const QString originalRel =
            s.rel.left(s.rel.indexOf(u'/') + 1) + LibraryFiles::conflictOriginal(s.info.fileName());
        QString copyText, currentText, error;
        if (!readText(s.info.filePath(), &copyText, &error))
            continue;
        // The result is ignored: if the original is gone, the current text stays empty and the
        // copy is still listed.
        readText(m_folder + u'/' + originalRel, &currentText, &error);
        const bool isSong = s.rel.startsWith(songsName + u'/');
        QString title;
        if (isSong) {
            const auto r = ChordPro::read(copyText, QFileInfo(originalRel).completeBaseName());
            if (!r.songs.isEmpty())
                title = songTitle(r.songs.first().songName, r.songs.first().artistName);
        } else {
            title = LibraryFiles::readSet(copyText, &error).name;
        }
        if (title.isEmpty())
            title = QFileInfo(originalRel).completeBaseName();
        conflicts.append(QVariantMap{
            {QStringLiteral("copyPath"), s.info.filePath()},
            {QStringLiteral("kind"), isSong ? QStringLiteral("song") : QStringLiteral("set")},
            {QStringLiteral("title"), title},
            {QStringLiteral("current"), currentText},
            {QStringLiteral("copy"), copyText}});
    }
    // The folder is listed unsorted, so without a fixed order the comparison below could see a
    // change where there is none.
    std::sort(conflicts.begin(), conflicts.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("copyPath")).toString() <
               b.toMap().value(QStringLiteral("copyPath")).toString();
    });
    if (conflicts != m_conflictList) {
        m_conflictList = conflicts;
        emit conflictsChanged();
    }
}

// Finds an unused relative path for a new file: if "A.cho" is taken it tries "A (2).cho", then "A
// (3).cho". Names in the entries count as taken even when their file is missing, so two records
// never share one entry.
QString LibraryFolder::freePath(const QString& dir, const QString& title,
                                const QString& suffix) const {
    const QString base = LibraryFiles::fileNameFor(title, suffix);
    QString rel = dir + u'/' + base;
    for (int n = 2; m_entries.contains(rel) || QFileInfo::exists(m_folder + u'/' + rel); ++n)
        rel = dir + u'/' + QFileInfo(base).completeBaseName() + QStringLiteral(" (%1).").arg(n) +
              suffix;
    return rel;
}

// Writes out songs and sets whose digest differs from the one on record, then removes the files of
// those no longer stored. Songs go first because set files quote their titles.
QCoro::Task<> LibraryFolder::writeOut() {
    SongService& songService = m_services.songService();
    PlaylistService& playlistService = m_services.playlistService();
    // Keyed by folder and id: "songs/<id>", "sets/<id>".
    QHash<QString, QString> pathById;
    // The key "songs/x.cho" with id 7 becomes "songs/7", which keeps song ids and set ids apart in
    // one map.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        pathById.insert(it.key().section(u'/', 0, 0) + u'/' + it->id, it.key());

    auto write = [&](const QString& rel, const QString& text, const QByteArray& digest,
                     const QString& id) {
        const QString path = m_folder + u'/' + rel;
        QString error;
        // On failure the entry is left alone, so its digest still differs and the next pass tries
        // again.
        if (!writeFile(path, text.toUtf8(), &error)) {
            emit notice(tr("ライブラリフォルダーに書き込めませんでした: %1").arg(error));
            return;
        }
        ++m_filesWritten;
        // Size and time are taken after the write, so the next pass does not read our own file
        // back as an outside change.
        const QFileInfo info(path);
        Entry& e = m_entries[rel];
        e.size = info.size();
        e.mtime = info.lastModified().toMSecsSinceEpoch();
        e.id = id;
        e.digest = digest;
        e.adopt = false;
    };
    // A file not changed since we last saw it; one changed outside is read by the next pass.
    auto unchanged = [&](const QString& rel) {
        const QFileInfo info(m_folder + u'/' + rel);
        const Entry e = m_entries.value(rel);
        return info.exists() && info.size() == e.size &&
               info.lastModified().toMSecsSinceEpoch() == e.mtime;
    };

    auto pendingSongs = songService.getSongs();
    const SongList songs = co_await pendingSongs;
    QSet<QString> songIds;
    QHash<QString, QString> titles;
    for (const Song& s : songs) {
        songIds.insert(s.songId);
        titles.insert(s.songId, songTitle(s.songName, s.artistName));
        const QByteArray digest = songDigest(s.songName, s.artistName, s.source);
        const QString rel = pathById.value(songsName + u'/' + s.songId);
        if (!rel.isEmpty()) {
            Entry& e = m_entries[rel];
            // readIn has just applied this file, so its digest is recorded and nothing is written.
            if (e.adopt) {
                e.digest = digest;
                e.adopt = false;
                continue;
            }
            if (e.digest == digest)
                continue;
            // The file was altered or removed after readIn looked at it. Leaving it lets the next
            // pass settle the matter instead of overwriting it unread.
            if (!unchanged(rel))
                continue;
        }
        write(
            rel.isEmpty()
                ? freePath(songsName, songTitle(s.songName, s.artistName), QStringLiteral("cho"))
                : rel,
            ChordPro::write(s.songName, s.artistName, s.source, 0, ChordSpelling::Sharps, s.songId),
            digest, s.songId);
    }

    auto pendingPlaylists = playlistService.getPlayList();
    const PlaylistList playlists = co_await pendingPlaylists;
    QSet<QString> playlistIds;
    for (const Playlist& p : playlists) {
        playlistIds.insert(p.playlistId);
        auto pendingMembers = playlistService.getMembers(p.playlistId);
        const auto rows = co_await pendingMembers;
        LibraryFiles::SetFile set{p.playlistId, p.name, {}};
        for (const auto& r : rows) {
            LibraryFiles::SetMember m = memberOf(r);
            m.title = titles.value(r.songId);
            set.members.append(m);
        }
        const QByteArray digest = setDigest(p.name, set.members);
        const QString rel = pathById.value(setsName + u'/' + p.playlistId);
        if (!rel.isEmpty()) {
            Entry& e = m_entries[rel];
            if (e.incomplete)
                continue; // keeps the songs that have not arrived yet
            if (e.adopt) {
                e.digest = digest;
                e.adopt = false;
                continue;
            }
            if (e.digest == digest || !unchanged(rel))
                continue;
        }
        write(rel.isEmpty() ? freePath(setsName, p.name, setSuffix) : rel,
              LibraryFiles::writeSet(set), digest, p.playlistId);
    }

    // Deleted here: their files go, unless changed outside meanwhile (read by the next pass).
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool isSong = it.key().startsWith(songsName + u'/');
        if ((isSong ? songIds : playlistIds).contains(it->id) || it->adopt) {
            ++it;
            continue;
        }
        if (unchanged(it.key()))
            QFile::remove(m_folder + u'/' + it.key());
        // The entry goes even if the file stays. A file edited outside then has no entry, so the
        // next pass reads it as new and the song or set comes back.
        it = m_entries.erase(it);
    }
}

void LibraryFolder::keepCurrent(const QString& copyPath) {
    resolve(copyPath, false);
}

void LibraryFolder::keepConflictCopy(const QString& copyPath) {
    resolve(copyPath, true);
}

// The path is taken by value because the coroutine outlives the caller's string once it is
// suspended.
QCoro::Task<> LibraryFolder::resolve(QString copyPath, bool takeCopy) {
    const QFileInfo copy(copyPath);
    // Only a conflict copy listed for this folder is ever removed.
    const bool listed = std::any_of(m_conflictList.cbegin(), m_conflictList.cend(), [&](auto& c) {
        return c.toMap().value(QStringLiteral("copyPath")).toString() == copyPath;
    });
    if (!listed || !LibraryFiles::isConflictCopy(copy.fileName()))
        co_return;
    const bool isSong = copy.absolutePath() == QDir::cleanPath(songsDir());
    if (takeCopy) {
        // The copy replaces the file it stands beside; the next pass applies it as any outside
        // change, through the services.
        const QString original =
            copy.absolutePath() + u'/' + LibraryFiles::conflictOriginal(copy.fileName());
        QString text, error;
        // The copy must parse as a song or a set before it may replace the original; otherwise
        // both files are left as they are and a notice tells why.
        bool ok = readText(copyPath, &text, &error);
        if (ok && isSong) {
            ChordPro::Song song;
            ok = parseSong(copyPath, &song, &error);
        } else if (ok) {
            ok = !LibraryFiles::readSet(text, &error).name.isEmpty();
        }
        if (ok)
            ok = writeFile(original, text.toUtf8(), &error);
        if (!ok) {
            emit notice(tr("もう一方を残せませんでした: %1").arg(error));
            co_return;
        }
    }
    // Reached only when the original was kept on purpose or has been replaced, so the chosen
    // version is on disk before the other goes. The sync that follows also renews the conflict
    // list.
    QFile::remove(copyPath);
    co_await syncNow();
}

// Reads the entries back in the order saveState wrote them: size, time, id, digest in hex,
// incomplete. With no readable state, or one for another folder, the entries stay empty and the
// next pass counts as a first use.
void LibraryFolder::loadState() {
    QFile f(m_statePath);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    if (root.value(QStringLiteral("folder")).toString() != m_folder)
        return; // another folder: this one is new to us
    const QJsonObject entries = root.value(QStringLiteral("entries")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonArray a = it.value().toArray();
        Entry e;
        e.size = a.at(0).toInteger();
        e.mtime = a.at(1).toInteger();
        e.id = a.at(2).toString();
        e.digest = QByteArray::fromHex(a.at(3).toString().toLatin1());
        e.incomplete = a.at(4).toBool();
        m_entries.insert(it.key(), e);
    }
}

void LibraryFolder::saveState() {
    QJsonObject entries;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // A file adopted but not yet matched to its record is read again next time.
        entries.insert(it.key(),
                       QJsonArray{it->adopt ? -1 : it->size, it->mtime, it->id,
                                  QString::fromLatin1(it->digest.toHex()), it->incomplete});
    }
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("folder"), m_folder},
                                                      {QStringLiteral("entries"), entries}})
                                .toJson(QJsonDocument::Compact);
    if (data == m_savedState)
        return;
    const QString failure = SafeFile::write(m_statePath, data);
    if (failure.isEmpty())
        m_savedState = data;
    else
        qCWarning(lcSync).noquote() << "could not keep the library folder's state:" << failure;
}
