// Time to the first frame of the application window, against a minimal Qt Quick window, in
// one run. Each round starts this program twice as a child process (a minimal window, then the
// application's own window) and measures from the process start to the first swapped frame.
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen.

#include "app/ui_helpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

int runChild(int argc, char* argv[], bool application) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (application) {
        QGuiApplication::setApplicationName(QStringLiteral("Verlume"));
        QStandardPaths::setTestModeEnabled(true); // keep the user's database out of it
        UiSetup::prepareApplication();
        UiSetup::prepareEngine(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
    } else {
        engine.loadData("import QtQuick\nWindow { width: 1200; height: 800; visible: true;"
                        " Rectangle { anchors.fill: parent; color: \"white\" } }");
    }
    if (engine.rootObjects().isEmpty())
        return 2;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        std::puts("frame");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

double timeChild(const QString& program, const QString& mode) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QStringLiteral("--child"), mode});
    while (child.waitForReadyRead(30000)) {
        if (child.readAll().contains("frame"))
            break;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return ms;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, qstrcmp(argv[2], "app") == 0);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int rounds = 7;
    QList<double> minimal;
    QList<double> application;
    timeChild(self, QStringLiteral("minimal")); // warm the file cache
    timeChild(self, QStringLiteral("app"));
    for (int i = 0; i < rounds; ++i) {
        minimal << timeChild(self, QStringLiteral("minimal"));
        application << timeChild(self, QStringLiteral("app"));
    }
    const double m = median(minimal);
    const double a = median(application);
    std::printf("first frame, median of %d: minimal Qt Quick window %.1f ms, Verlume %.1f ms, "
                "ratio %.2f (target <= 1.50)\n",
                rounds, m, a, a / m);
    return 0;
}
