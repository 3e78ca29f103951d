/*
 * Looks routes up by scanning the table in order and derives a page's title and address from its
 * row. An unmatched name yields the first row, so the home route must stay first in the table.
 */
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

const Route& RouteTable::resolve(const QString& name) {
    const QList<Route>& table = routes();
    for (const Route& route : table) {
        if (route.name == name)
            return route;
    }
    qCWarning(lcRoutes) << "unknown route name" << name << "- showing the song list instead";
    // The reference points into a static table, so it stays valid after the call.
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
