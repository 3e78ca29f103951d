#include "app/route_table.h"

QUrl Route::url() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Verlume/") + qmlFile);
}

const QList<Route>& RouteTable::routes() {
    static const QList<Route> table = {
        {QStringLiteral("/"), QStringLiteral("views/Home.qml"), QStringLiteral("SONGS")},
        {QStringLiteral("/new"), QStringLiteral("views/NewSong.qml"), QStringLiteral("曲の追加")},
        {QStringLiteral("/view"), QStringLiteral("views/ViewSong.qml"), {}},
        {QStringLiteral("/edit"), QStringLiteral("views/EditSong.qml"), {}},
        {QStringLiteral("/playlist"), QStringLiteral("views/PlaceholderScreen.qml"),
         QStringLiteral("PLAYLISTS")},
        {QStringLiteral("/playlist-new"), QStringLiteral("views/PlaceholderScreen.qml"),
         QStringLiteral("プレイリストの追加")},
        {QStringLiteral("/playlist-songs"), QStringLiteral("views/PlaceholderScreen.qml"), {}},
        {QStringLiteral("/playlist-edit"), QStringLiteral("views/PlaceholderScreen.qml"), {}},
        {QStringLiteral("/playlist-view"), QStringLiteral("views/PlaceholderScreen.qml"), {}},
        {QStringLiteral("/import-export"), QStringLiteral("views/ImportExport.qml"),
         QStringLiteral("IMPORT／EXPORT")},
    };
    return table;
}

const Route& RouteTable::resolve(const QString& name) {
    const QList<Route>& table = routes();
    for (const Route& route : table) {
        if (route.name == name)
            return route;
    }
    return table.first();
}
