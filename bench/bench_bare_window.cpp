// The anchor of the start-up benchmark: a bare Material window in a process that loads only Qt.
// Prints "frame MS" (from exec) at its first swapped frame and quits.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                    "ApplicationWindow { width: 1200; height: 800; visible: true;"
                    " header: ToolBar { Label { text: \"Verlume\" } } }");
    if (engine.rootObjects().isEmpty())
        return 2;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QElapsedTimer sinceExec;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        std::printf("frame %.1f\n", sinceExec.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    sinceExec.start();
    return app.exec();
}
