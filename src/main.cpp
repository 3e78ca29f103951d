#include "app/app_context.h"
#include "app/app_settings.h"
#include "app/command_line.h"
#include "app/ui_helpers.h"
#include "app_info.h"
#include "services/app_services.h"
#include "sync/library_folder.h"
#include "util/error_reporter.h"
#include "util/quit_on_signal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QSqlDatabase>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

int main(int argc, char* argv[]) {
    // Decided before any window exists: the command line needs no display.
    if (CommandLine::wanted(argc, argv))
        return CommandLine::run(argc, argv);
    if (CommandLine::refuseWithoutDisplay(argc, argv))
        return 1;

    // A widget application, so that printing can show Qt's print dialog.
    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Verlume"));
    QGuiApplication::setOrganizationName(QStringLiteral("Verlume"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Verlume"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VERLUME_VERSION));
    // Matches the window to its launcher entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VERLUME_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/verlume.svg")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Qt's in-process SQLite driver serves every platform; without it nothing can be stored.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        std::fputs("Verlume cannot start: Qt's SQLite driver (QSQLITE) is not installed.\n",
                   stderr);
        return 1;
    }

    UiSetup::prepareApplication();
    // The drawer's choice, or the system's language: before any text is made.
    appSettings().applyLanguage();
    AppServices services({.reporter = &errorReporter()});
    // Screens await their writes, but one may still be queued when the window closes mid-save:
    // let it land before the process ends.
    QObject::connect(&app, &QGuiApplication::aboutToQuit, &services, &AppServices::drain);
    QuitOnSignal::install();

    int status = 0;
    {
        // Its state lives beside the database, never in the synced folder. Declared before the
        // engine, so that it outlives the screens that show it.
        LibraryFolder libraryFolder(services, QFileInfo(services.databaseProvider().filePath())
                                                  .absoluteDir()
                                                  .filePath(QStringLiteral("library-folder.json")));
        QQmlApplicationEngine engine;
        UiSetup::prepareEngine(engine);
        AppContext& context = AppContext::install(engine, services);
        context.setLibraryFolder(&libraryFolder);
        QObject::connect(&libraryFolder, &LibraryFolder::notice, context.snackBar(),
                         &SnackBarHost::show);
        QObject::connect(&appSettings(), &AppSettings::libraryFolderChanged, &libraryFolder,
                         [&] { libraryFolder.setFolder(appSettings().libraryFolder()); });
        libraryFolder.setFolder(appSettings().libraryFolder());
        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
            [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
        status = app.exec();
    }
    // The screens are gone, so nothing writes any more: the database file alone holds it all.
    services.shutDown();
    return status;
}
