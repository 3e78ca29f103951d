// render_chord_page <markup file> <out prefix> [width height] [--shift N] [--zoom Z]
//
// Lays out a chord sheet the way the viewers do (page height = window height, base font size =
// 0.03 x window width x zoom) and writes each page, drawn by ChordSheetPageView in a window of that
// size, to <out prefix>-<n>.png (n from 1). A quick look at the page layout without starting the
// application; run it under a real display server (for example Xvfb) for the true look.

#include "app/ui_helpers.h"
#include "sheet/chord_sheet_page_model.h"
#include "sheet/page_geometry.h"
#include "util/chord_source_util.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// Says which face serves the chord names, since a family-name clash with an installed font
// silently swaps it.
void reportChordFace() {
    const QFontInfo face{QFont(QStringLiteral("chords"))};
    std::fprintf(stderr, "\"chords\" is drawn with %s %s\n", qPrintable(face.family()),
                 qPrintable(face.styleName()));
}

// Shows the window and returns once a frame has been drawn, so the grab sees finished text.
void waitForFrame(QQuickWindow& window) {
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("render_chord_page"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders each page of a chord sheet to <prefix>-<n>.png."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("markup"),
                                 QStringLiteral("Chord sheet file (UTF-8)."));
    parser.addPositionalArgument(QStringLiteral("prefix"), QStringLiteral("Output path prefix."));
    parser.addPositionalArgument(QStringLiteral("size"), QStringLiteral("Window width and height."),
                                 QStringLiteral("[width height]"));
    const QCommandLineOption shiftOption(QStringLiteral("shift"),
                                         QStringLiteral("Key shift in semitones."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(shiftOption);
    const QCommandLineOption zoomOption(QStringLiteral("zoom"),
                                        QStringLiteral("Zoom of the sheet's fonts, 1 for 100 %."),
                                        QStringLiteral("Z"), QStringLiteral("1"));
    parser.addOption(zoomOption);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 2 && args.size() != 4)
        parser.showHelp(1);
    int width = 1200;
    int height = 800;
    if (args.size() == 4) {
        width = args[2].toInt();
        height = args[3].toInt();
    }
    bool shiftOk = false;
    const int keyShift = parser.value(shiftOption).toInt(&shiftOk);
    bool zoomOk = false;
    const qreal zoom = parser.value(zoomOption).toDouble(&zoomOk);
    if (width <= 0 || height <= 0 || !shiftOk || !zoomOk || !(zoom > 0)) {
        std::fprintf(stderr, "invalid size, shift or zoom\n");
        return 1;
    }

    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    const QString source = QString::fromUtf8(file.readAll());

    QQuickStyle::setStyle(QStringLiteral("Material"));
    UiSetup::installFonts();
    reportChordFace();

    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(source, pages, height, keyShift,
                                       PageGeometry::baseFontSize(width, zoom));
    const QVariantList qmlPages = pagesForQml(pages);

    QQmlEngine engine;
    // The Verlume module is linked in statically; its qmldir lives in the resources.
    UiSetup::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData("import Verlume.Sheet\nChordSheetPageView {}", QUrl());
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    for (qsizetype i = 0; i < qmlPages.size(); ++i) {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(width, height);
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("page"), qmlPages[i]}}));
        auto* view = qobject_cast<QQuickItem*>(object.get());
        if (!view) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(width, height));
        waitForFrame(window);

        const QString path = QStringLiteral("%1-%2.png").arg(args[1]).arg(i + 1);
        if (!window.grabWindow().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
