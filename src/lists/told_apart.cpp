#include "lists/told_apart.h"

#include "services/song_service.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QRegularExpression>

#include <memory>

namespace {

// How a name reads in a list: case and runs of spaces make no difference to the eye.
QString looks(const QString& name) {
    return name.simplified().toCaseFolded();
}

template <typename Record, typename Look, typename Key>
QSet<QString> repeated(const QList<Record>& records, Look lookOf, Key keyOf) {
    QHash<QString, int> seen;
    seen.reserve(records.size());
    for (const Record& record : records)
        ++seen[lookOf(record)];
    QSet<QString> ids;
    for (const Record& record : records) {
        if (seen.value(lookOf(record)) > 1)
            ids.insert(keyOf(record));
    }
    return ids;
}

// Enough of a line of words to recognise the song by.
constexpr qsizetype wordsShown = 24;
// The most songs of a list whose words are read to tell them apart.
constexpr qsizetype mostToldApart = 200;

} // namespace

QSet<QString> ToldApart::lookAlikePlaylists(const PlaylistList& playlists) {
    return repeated(
        playlists, [](const Playlist& p) { return looks(p.name); },
        [](const Playlist& p) { return p.playlistId; });
}

QSet<QString> ToldApart::lookAlikeSongs(const SongList& songs) {
    return repeated(
        songs, [](const Song& s) { return looks(s.songName) + u'\n' + looks(s.artistName); },
        [](const Song& s) { return s.songId; });
}

QString ToldApart::setDetail(const SongList& songs) {
    if (songs.isEmpty())
        return QCoreApplication::translate("ToldApart", "曲なし");
    return QCoreApplication::translate("ToldApart", "%n 曲・1 曲目「%1」", nullptr,
                                       int(songs.size()))
        .arg(songs.first().songName);
}

QString ToldApart::songDetail(const QString& source) {
    // The first line with words outside its chord brackets, as typed: directives, comments and
    // chord-only lines are passed over.
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
    for (QStringView line : QStringView(source).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'{') || line.startsWith(u'#'))
            continue;
        const QString words = line.toString().remove(brackets).simplified();
        if (words.isEmpty())
            continue;
        const QString shown = words.size() > wordsShown ? words.left(wordsShown) + u'…' : words;
        return QCoreApplication::translate("ToldApart", "「%1」").arg(shown);
    }
    return {};
}

QCoro::Task<QHash<QString, QString>> ToldApart::playlistDetails(SongService& songs,
                                                                PlaylistList playlists) {
    const QSet<QString> alike = lookAlikePlaylists(playlists);
    QHash<QString, QString> details;
    for (const Playlist& playlist : playlists) {
        if (!alike.contains(playlist.playlistId))
            continue;
        auto pending = songs.getSongTitlesByPlaylistId(playlist.playlistId);
        const SongList members = co_await pending;
        details.insert(playlist.playlistId, setDetail(members));
    }
    co_return details;
}

QCoro::Task<QHash<QString, QString>> ToldApart::songDetails(SongService& service, SongList songs) {
    const QSet<QString> alike = lookAlikeSongs(songs);
    // A few versions of a song are told apart by their words; a collection where hundreds share
    // name and artist would hold their markup for little.
    if (alike.isEmpty() || alike.size() > mostToldApart)
        co_return {};
    // One pass on the storage thread, keeping the look-alikes' words only: one job however many
    // they are, so that a list waits on one read, not on one a song.
    auto details = std::make_shared<QHash<QString, QString>>();
    auto pending = service.forEachSong([alike, details](const Song& song) {
        if (alike.contains(song.songId))
            details->insert(song.songId, songDetail(song.source));
    });
    co_await pending;
    co_return *details;
}
