#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Every screen is reached by name through this table, with at most one argument.
struct Route {
    QString name;
    QString qmlFile; // inside the Verlume module
    QString title;   // for screens built with a title; empty for those built with an argument

    QUrl url() const;
};

namespace RouteTable {
const QList<Route>& routes();
// An unknown or empty name resolves to "/", the song list.
const Route& resolve(const QString& name);
} // namespace RouteTable
