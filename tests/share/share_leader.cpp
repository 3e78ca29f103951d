// The leader for the browser test: the application's window over a fresh test database,
// showing a two-song set with sharing on. It prints {"port":…,"code":…} on one line, then acts on
// one command per input line: "pagedown" (the page key on the window), "stop" (the share
// switch again), "start" (sharing again, with the same code), "newcode" (a fresh code while
// sharing), "rows" (a page with every kind of row, sent as if the viewer showed it), "quit".
// Each command is answered with "ok <command>" once done.

#include "app/app_context.h"
#include "app/navigator.h"
#include "app/route_table.h"
#include "app/ui_helpers.h"
#include "services/app_services.h"
#include "share/share_set.h"
#include "share/sharing.h"
#include "ui/page_key_press.h"
#include "views/view_song.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    AppServices services(AppServices::Options{});
    const QString path = services.databaseProvider().filePath();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);

    UiSetup::prepareApplication();
    QQmlApplicationEngine engine;
    UiSetup::prepareEngine(engine);
    AppContext& context = AppContext::install(engine, services);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 2;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    window->resize(900, 600);
    if (!QTest::qWaitForWindowExposed(window))
        return 2;
    auto* stack = window->findChild<QQuickItem*>(QStringLiteral("stack"));
    auto* sharing =
        engine.singletonInstance<Sharing*>(qmlTypeId("Verlume.Screens", 1, 0, "Sharing"));

    const ShareSet set = ShareSet::seed(services);
    context.navigator()->push(RouteName::viewPlaylistSong, set.viewerArgument(0));
    const auto viewer = [stack] {
        auto* screen = stack->property("currentItem").value<QQuickItem*>();
        return screen ? screen->findChild<ViewSong*>() : nullptr;
    };
    if (!QTest::qWaitFor([&] { return viewer() && viewer()->sheet()->pageCount() > 0; }, 10000))
        return 3;
    if (!sharing->start())
        return 4;
    std::cout << QJsonDocument(QJsonObject{{"port", sharing->port()}, {"code", sharing->code()}})
                     .toJson(QJsonDocument::Compact)
                     .toStdString()
              << std::endl;

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            sharing->stop();
            // The followers' goodbye leaves before the event loop ends.
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
        } else if (line == "pagedown") {
            // Spaced as a player's presses: two in a row must both count.
            pressPageKey(window, Qt::Key_PageDown);
        } else if (line == "stop") {
            sharing->stop();
        } else if (line == "start") {
            sharing->start();
        } else if (line == "newcode") {
            sharing->newCode();
        } else if (line == "rows") {
            sharing->server().publish(ShareSet::everyRowPage());
        }
        std::cout << "ok " << line << std::endl;
    });
    return app.exec();
}
