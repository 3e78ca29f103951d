#include "app/route_table.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoutes, "verlume.app.routes")

QString Route::shownTitle() const {
    return title.isEmpty() ? QString()
                           : QCoreApplication::translate("Routes", title.toUtf8().constData());
}

QUrl Route::url() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Verlume/Screens/") + qmlFile);
}

// One row per route; the screen file stands on a line of its own.
const QList<Route>& RouteTable::routes() {
    static const QList<Route> table = {
        {RouteName::home, //
         QStringLiteral("Home.qml"), QString::fromUtf8(QT_TRANSLATE_NOOP("Routes", "SONGS")),
         QStringLiteral("drawerSongs")},
        {RouteName::newSong, //
         QStringLiteral("NewSong.qml"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("Routes", "曲の追加"))},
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

const Route& RouteTable::resolve(const QString& name) {
    const QList<Route>& table = routes();
    for (const Route& route : table) {
        if (route.name == name)
            return route;
    }
    qCWarning(lcRoutes) << "unknown route name" << name << "- showing the song list instead";
    return table.first();
}

QList<Route> RouteTable::drawerRoutes() {
    QList<Route> entries;
    for (const Route& route : routes()) {
        if (!route.drawerEntry.isEmpty())
            entries.append(route);
    }
    return entries;
}
