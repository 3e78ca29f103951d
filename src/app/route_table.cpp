/*
 * Finds a route's screen file and title by searching one static table. The table is built on first
 * use and stays unchanged, so references from resolve() remain valid while callers build URLs and
 * properties from them.
 */
#include "app/route_table.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoutes, "verlume.app.routes")

QUrl Route::url() const {
    // For example, "views/Home.qml" becomes "qrc:/qt/qml/Verlume/views/Home.qml".
    return QUrl(QStringLiteral("qrc:/qt/qml/Verlume/") + qmlFile);
}

// One row per route; the screen file stands on a line of its own.
const QList<Route>& RouteTable::routes() {
    // The home row must stay first, because resolve() falls back to the first row whatever its
    // name.
    static const QList<Route> table = {
        {RouteName::home, //
         QStringLiteral("views/Home.qml"), QStringLiteral("SONGS")},
        {RouteName::newSong, //
         QStringLiteral("views/NewSong.qml"), QStringLiteral("曲の追加")},
        {RouteName::viewSong, //
         QStringLiteral("views/ViewSong.qml"), QString()},
        {RouteName::editSong, //
         QStringLiteral("views/EditSong.qml"), QString()},
        {RouteName::playlists, //
         QStringLiteral("views/PlaceholderScreen.qml"), QStringLiteral("PLAYLISTS")},
        {RouteName::newPlaylist, //
         QStringLiteral("views/PlaceholderScreen.qml"), QStringLiteral("プレイリストの追加")},
        {RouteName::playlistSongs, //
         QStringLiteral("views/PlaceholderScreen.qml"), QString()},
        {RouteName::editPlaylist, //
         QStringLiteral("views/PlaceholderScreen.qml"), QString()},
        {RouteName::viewPlaylistSong, //
         QStringLiteral("views/PlaceholderScreen.qml"), QString()},
        {RouteName::importExport, //
         QStringLiteral("views/ImportExport.qml"), QStringLiteral("IMPORT／EXPORT")},
    };
    return table;
}

const Route& RouteTable::resolve(const QString& name) {
    const QList<Route>& table = routes();
    for (const Route& route : table) {
        // The match is exact and case-sensitive: "/View" does not find "/view" and ends at the
        // fallback. With duplicate names the earlier row wins.
        if (route.name == name)
            return route;
    }
    qCWarning(lcRoutes) << "unknown route name" << name << "- showing the song list instead";
    return table.first();
}
