#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// The route names, the only place they are spelled. C++ uses these constants, where a misspelt
// name fails to build; QML uses the `Routes` singleton below, where a misspelt name is only
// undefined when it runs, and resolve() turns it into the song list and logs it.
namespace RouteName {
inline const QString home = QStringLiteral("/");
inline const QString newSong = QStringLiteral("/new");
inline const QString viewSong = QStringLiteral("/view");
inline const QString editSong = QStringLiteral("/edit");
inline const QString playlists = QStringLiteral("/playlist");
inline const QString newPlaylist = QStringLiteral("/playlist-new");
inline const QString playlistSongs = QStringLiteral("/playlist-songs");
inline const QString editPlaylist = QStringLiteral("/playlist-edit");
inline const QString viewPlaylistSong = QStringLiteral("/playlist-view");
inline const QString importExport = QStringLiteral("/import-export");
} // namespace RouteName

// Every screen is reached by name through this table, with at most one argument.
struct Route {
    QString name;
    QString qmlFile; // inside the Verlume.Screens module
    QString title;   // for screens built with a title; empty for those built with an argument
    // The object name of the route's entry in the drawer, which shows the title; empty for
    // routes the drawer does not lead to. The drawer lists them in the table's order.
    QString drawerEntry;

    // The title in the language shown.
    QString shownTitle() const;
    QUrl url() const;
};

namespace RouteTable {
// One row per route; the screen file stands on a line of its own. A new screen's route is a
// name above, a row here and its name for QML in RouteNames below.
inline const QList<Route>& routes() {
    static const QList<Route> table = {
        {RouteName::home, //
         QStringLiteral("Home.qml"), QString::fromUtf8(QT_TRANSLATE_NOOP("Routes", "SONGS")),
         QStringLiteral("drawerSongs")},
        {RouteName::newSong, //
         QStringLiteral("NewSong.qml"), QString::fromUtf8(QT_TRANSLATE_NOOP("Routes", "曲の追加"))},
        {RouteName::viewSong, //
         QStringLiteral("ViewSong.qml"), QString()},
        {RouteName::editSong, //
         QStringLiteral("EditSong.qml"), QString()},
        {RouteName::playlists, //
         QStringLiteral("PlaylistAll.qml"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("Routes", "PLAYLISTS")),
         QStringLiteral("drawerPlaylists")},
        {RouteName::newPlaylist, //
         QStringLiteral("NewPlaylist.qml"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("Routes", "プレイリストの追加"))},
        {RouteName::playlistSongs, //
         QStringLiteral("PlaylistSongs.qml"), QString()},
        {RouteName::editPlaylist, //
         QStringLiteral("EditPlaylist.qml"), QString()},
        // One viewer: a song on its own, or one song of a set.
        {RouteName::viewPlaylistSong, //
         QStringLiteral("ViewSong.qml"), QString()},
        {RouteName::importExport, //
         QStringLiteral("ImportExport.qml"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("Routes", "IMPORT／EXPORT")),
         QStringLiteral("drawerImportExport")},
    };
    return table;
}

// An unknown or empty name resolves to "/", the song list, and is logged: it is a fault of the
// caller, not of the user.
const Route& resolve(const QString& name);
// The routes the drawer leads to, in order.
QList<Route> drawerRoutes();
} // namespace RouteTable

// The route names for QML: `Navigator.push(Routes.viewSong, songId)`.
class RouteNames : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Routes)
    QML_SINGLETON
    Q_PROPERTY(QString home MEMBER m_home CONSTANT)
    Q_PROPERTY(QString newSong MEMBER m_newSong CONSTANT)
    Q_PROPERTY(QString viewSong MEMBER m_viewSong CONSTANT)
    Q_PROPERTY(QString editSong MEMBER m_editSong CONSTANT)
    Q_PROPERTY(QString playlists MEMBER m_playlists CONSTANT)
    Q_PROPERTY(QString newPlaylist MEMBER m_newPlaylist CONSTANT)
    Q_PROPERTY(QString playlistSongs MEMBER m_playlistSongs CONSTANT)
    Q_PROPERTY(QString editPlaylist MEMBER m_editPlaylist CONSTANT)
    Q_PROPERTY(QString viewPlaylistSong MEMBER m_viewPlaylistSong CONSTANT)
    Q_PROPERTY(QString importExport MEMBER m_importExport CONSTANT)

public:
    explicit RouteNames(QObject* parent = nullptr)
        : QObject(parent) {}

private:
    QString m_home = RouteName::home;
    QString m_newSong = RouteName::newSong;
    QString m_viewSong = RouteName::viewSong;
    QString m_editSong = RouteName::editSong;
    QString m_playlists = RouteName::playlists;
    QString m_newPlaylist = RouteName::newPlaylist;
    QString m_playlistSongs = RouteName::playlistSongs;
    QString m_editPlaylist = RouteName::editPlaylist;
    QString m_viewPlaylistSong = RouteName::viewPlaylistSong;
    QString m_importExport = RouteName::importExport;
};
