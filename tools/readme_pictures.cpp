// readme_pictures <repository> [--out DIR]
//
// Renders the README's pictures from a fixed collection: the program's own window, over a
// database of its own in a temporary directory, is taken to each screen and grabbed. It writes
// docs/screenshots/*.png (1200 x 800) and the light and dark docs/images/*.png (600 x 400) under
// DIR (the repository by default). Run it under a real display server, as
// scripts/readme-pictures.sh does with Xvfb: the offscreen platform leaves out the Material
// backgrounds of dialogs and buttons.

#include "app/app_context.h"
#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/route_table.h"
#include "app/ui_helpers.h"
#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/app_services.h"
#include "views/view_song.h"

#include "wait_for.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <functional>
#include <optional>

// Seeds a throwaway database with six songs and one playlist, loads the real QML window over it,
// and photographs a fixed route through the screens, once in light and once in dark. main()
// prepares the environment, the data and the window; Pictures then drives the Navigator and finds
// QML items by objectName. Each step polls until the wanted state is reached before the window is
// grabbed. The first failed step prints a message and travels back as false to become exit status
// 1. The order matters: environment before application, data before engine, engine gone before the
// services shut down.
Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

using ToolWait::settle;
using ToolWait::waitFor;

// Both sizes are 3:2, so scaling a 1200 x 800 grab with its aspect ratio kept gives exactly 600 x
// 400. With differing proportions one side would come out shorter.
constexpr QSize windowSize(1200, 800);
constexpr QSize smallSize(600, 400);

// One row of the fixed data. The char pointers refer to string literals, so copied rows stay
// valid; source is a QString because the first song's text is read from a file at run time.
struct CollectionSong {
    const char* id;
    const char* name;
    const char* artist;
    QString source;
};

// The songs of the pictures; the first one is the sample song of docs/samples.
QList<CollectionSong> collection(const QString& sample) {
    // Positions count here: run() opens rows 0 and 1 by index, main() puts rows 1 to 3 into the
    // playlist, and the home screen check expects exactly six rows. The last row has an empty
    // artist, so the list also shows a song without one.
    return {
        {"00000000-0000-4000-8000-000000000001", "海辺の灯り (Harbor Lights)", "Verlume Band",
         sample},
        {"00000000-0000-4000-8000-000000000002", "Morning Road", "The Lanterns",
         QStringLiteral("{comment:Verse}\n[G][D/F#][Em][C]\nOut on the morning road\n"
                        "[G][D][C|D][G]\nwith the sun behind the hills\n")},
        {"00000000-0000-4000-8000-000000000003", "夜明けのうた", "ミナト",
         QStringLiteral("{comment:Intro}\n[Am][F][C][G]\n{comment:Aメロ}\n[Am][F][C][G]\n"
                        "まだ暗い空に 小さな星がひとつ\n")},
        {"00000000-0000-4000-8000-000000000004", "Blue Harbour Blues", "Sam Keel",
         QStringLiteral("[E7][A7][E7][E7]\n[A7][A7][E7][E7]\n[B7][A7][E7][B7]\n")},
        {"00000000-0000-4000-8000-000000000005", "Last Train Home", "The Lanterns",
         QStringLiteral("[D][A/C#][Bm][G]\nThe last train home is running late\n")},
        {"00000000-0000-4000-8000-000000000006", "Harbour", "",
         QStringLiteral("[C][F][G][C]\nla la la\n")},
    };
}

// Shared by main(), which stores the playlist under this id, and run(), which opens it by the same
// id.
const char* const setId = "00000000-0000-4000-8000-0000000000a1";

// Walks the window through the screens and writes the pictures. It owns neither the window nor the
// context, so both must outlive it; main() creates it inside the engine's scope for that reason.
class Pictures {
public:
    Pictures(QQuickWindow* window, AppContext& app, QString out)
        : m_window(window)
        , m_app(app)
        , m_out(std::move(out)) {}

    // Gives null while the stack is missing or busy with a transition, so a half-moved screen is
    // never taken for the current one.
    QQuickItem* currentScreen() const {
        QQuickItem* stack = m_window->findChild<QQuickItem*>(QStringLiteral("stack"));
        return stack && !stack->property("busy").toBool()
                   ? stack->property("currentItem").value<QQuickItem*>()
                   : nullptr;
    }

    // Polls until the named screen is current and ready() accepts it. The screen is looked up
    // afresh on each poll because navigation can replace the item, and ready() runs only once the
    // name matches, so it may rely on that screen's children.
    bool showScreen(const QString& objectName, const std::function<bool(QQuickItem*)>& ready) {
        return waitFor([&] {
            QQuickItem* screen = currentScreen();
            return screen && screen->objectName() == objectName && ready(screen);
        });
    }

    // A sheet exists before it has pages, and has pages before the current one is painted. Testing
    // all three keeps an empty or half-drawn page out of the picture.
    bool viewerReady(QQuickItem* screen) const {
        const auto* sheet = screen->findChild<ChordSheetPages*>();
        return sheet && sheet->pageCount() > 0 && sheet->isCurrentPageDrawn();
    }

    // Grabs the window; `small` also gets a half-size copy.
    bool save(const QString& path, const QString& small = {}) {
        // No row lit up under a pointer that happens to rest on the window.
        QCursor::setPos(
            m_window->mapToGlobal(QPoint(m_window->width() + 50, m_window->height() + 50)));
        // Sits between the pointer move and the grab, so that the hover state can clear and be
        // repainted first.
        settle();
        const QImage image = m_window->grabWindow();
        if (image.isNull())
            return fail(QStringLiteral("the window gave no picture for %1").arg(path));
        // An empty path counts as success in writeImage(), which is how the dark round skips the
        // large screenshot and still gets its small copy.
        if (!writeImage(image, path))
            return false;
        // The small picture is scaled from the same grab, so the two can't show different states.
        if (!small.isEmpty() &&
            !writeImage(image.scaled(smallSize, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                        small))
            return false;
        return true;
    }

    // Takes both rounds in one window and stops at the first failure. The light round writes four
    // screenshots and three small images, the dark round three small images, ten files in all.
    bool run() {
        Navigator& navigator = *m_app.navigator();
        for (const bool dark : {false, true}) {
            appSettings().setDarkTheme(dark);
            const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");

            // The second round begins with the playlist viewer still on the stack, so each round
            // goes back to the home screen first.
            navigator.resetToHome();
            if (!showScreen(QStringLiteral("homeScreen"), [](QQuickItem* screen) {
                    QQuickItem* list = screen->findChild<QQuickItem*>(QStringLiteral("songList"));
                    const auto* model =
                        list ? list->property("model").value<QAbstractItemModel*>() : nullptr;
                    // The screen can be current before its model has loaded, so the row count is
                    // awaited too. The 6 is the number of rows in collection() and has to change
                    // with it.
                    return model && model->rowCount() == 6;
                }))
                return fail(QStringLiteral("the song list did not show the collection"));
            if (!save(dark ? QString() : shot("song_list"), image("list_" + look)))
                return false;

            // The sample text is irrelevant here, so collection() is called with an empty one just
            // to read the first id.
            navigator.push(RouteName::viewSong, QString::fromLatin1(collection({}).first().id));
            if (!showScreen(QStringLiteral("viewSongScreen"),
                            [this](QQuickItem* screen) { return viewerReady(screen); }))
                return fail(QStringLiteral("the song viewer did not show the song"));
            if (!save(dark ? QString() : shot("viewer"), image("viewer_" + look)))
                return false;

            // Going home first puts the playlist viewer directly above the home screen instead of
            // on top of the song viewer.
            navigator.resetToHome();
            // Row 1 is the playlist member stored with the value 2, so this viewer and its key
            // dialog show a song whose key is shifted.
            navigator.push(
                RouteName::viewPlaylistSong,
                QVariantMap{{QStringLiteral("songId"), QString::fromLatin1(collection({})[1].id)},
                            {QStringLiteral("playlistId"), QString::fromLatin1(setId)}});
            if (!showScreen(QStringLiteral("viewPlaylistSongScreen"),
                            [this](QQuickItem* screen) { return viewerReady(screen); }))
                return fail(QStringLiteral("the playlist viewer did not show the song"));
            if (!dark && !save(shot("playlist_viewer")))
                return false;

            QObject* dialog = currentScreen()->findChild<QObject*>(QStringLiteral("songKeyDialog"));
            if (!dialog)
                return fail(QStringLiteral("the playlist viewer has no key dialog"));
            QMetaObject::invokeMethod(dialog, "open");
            // A popup's opened property turns true once its enter transition has ended, so the
            // grab gets the dialog at its final size and opacity.
            if (!waitFor([&] { return dialog->property("opened").toBool(); }))
                return fail(QStringLiteral("the key dialog did not open"));
            if (!save(dark ? QString() : shot("key_dialog"), image("key_" + look)))
                return false;
            QMetaObject::invokeMethod(dialog, "close");
            // visible stays true during the exit transition. Waiting for it to drop keeps the next
            // round's theme change and navigation from starting under a closing dialog.
            waitFor([&] { return !dialog->property("visible").toBool(); });
        }
        appSettings().setDarkTheme(false);
        return true;
    }

private:
    // With DIR as m_out, shot("viewer") gives DIR/docs/screenshots/viewer.png.
    QString shot(const QString& name) const {
        return m_out + QStringLiteral("/docs/screenshots/") + name + QStringLiteral(".png");
    }
    // The callers append the look to the name, so the dark list becomes
    // DIR/docs/images/list_dark.png.
    QString image(const QString& name) const {
        return m_out + QStringLiteral("/docs/images/") + name + QStringLiteral(".png");
    }
    bool writeImage(const QImage& image, const QString& path) {
        if (path.isEmpty())
            return true;
        // A fresh output directory has no docs tree yet. If it can't be created, the save that
        // follows fails and reports the path.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path))
            return fail(QStringLiteral("cannot write %1").arg(path));
        // Written paths go to standard output and errors to standard error, so the list of files
        // can be piped on by itself.
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    // Returns false in every case, so that a caller can report and leave in one return statement.
    static bool fail(const QString& message) {
        std::fprintf(stderr, "readme_pictures: %s\n", qPrintable(message));
        return false;
    }

    QQuickWindow* m_window;
    AppContext& m_app;
    QString m_out;
};

} // namespace

// Returns 0 only when every picture was written. Checks that can fail without a database come
// first, so those early returns have no services to shut down.
int main(int argc, char** argv) {
    // A home of its own: the pictures never show (or change) a user's songs and settings.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "readme_pictures: no temporary directory\n");
        return 1;
    }
    // Qt's standard paths read these variables on Linux, so they must be set before anything asks
    // for a data, config or cache location. Each gets a subdirectory of the temporary home, which
    // is deleted when main() returns.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }

    QApplication app(argc, argv);
    // Qt builds settings and data paths from these two names, so they are set before the settings
    // or the database are touched.
    QGuiApplication::setApplicationName(QStringLiteral("Verlume"));
    QGuiApplication::setOrganizationName(QStringLiteral("Verlume"));
    // Fixes number and date formats, so the pictures don't vary with the locale of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders the README's pictures from a fixed collection."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("repository"),
                                 QStringLiteral("The repository (for docs/samples)."));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Where docs/ is written (the repository)."),
                                       QStringLiteral("DIR"));
    parser.addOption(outOption);
    parser.process(app);
    // showHelp() ends the process, so the first() below has an argument to return.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);
    const QString repository = parser.positionalArguments().first();
    const QString out = parser.isSet(outOption) ? parser.value(outOption) : repository;

    QFile sampleFile(repository + QStringLiteral("/docs/samples/sample_song.txt"));
    if (!sampleFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "readme_pictures: cannot read %s\n",
                     qPrintable(sampleFile.fileName()));
        return 1;
    }
    const QString sample = QString::fromUtf8(sampleFile.readAll());

    UiSetup::prepareApplication();
    AppServices services(AppServices::Options{});
    const QList<CollectionSong> songs = collection(sample);
    // The last field counts down from the list size: 6 for the first song, 1 for the sixth.
    for (qsizetype i = 0; i < songs.size(); ++i) {
        services.songDao().createSong(
            Song{QString::fromLatin1(songs[i].id), QString::fromUtf8(songs[i].name),
                 QString::fromUtf8(songs[i].artist), songs[i].source, songs.size() - i});
    }
    services.playlistDao().createPlaylist(
        Playlist{QString::fromLatin1(setId), QStringLiteral("Friday Set"), 1});
    // The set: three songs, the second one moved up two semitones.
    const QList<QPair<int, qint64>> members{{1, 2}, {2, 0}, {3, -1}};
    // Each pair is an index into songs and the shift stored with it. The rounds write songs[1]
    // with 2, songs[2] with 0 and songs[3] with -1, while the last field counts down 3, 2, 1.
    for (qsizetype i = 0; i < members.size(); ++i) {
        services.relateSongToPlaylistDao().createRelation(RelateSongToPlaylist{
            QString::fromLatin1(songs[members[i].first].id), QString::fromLatin1(setId),
            members[i].second, members.size() - i});
    }
    // Comes before the engine is created, so the window starts on the complete collection.
    services.databaseProvider().drain();

    // Stays 1 on each path that fails; a successful run() alone sets it to 0.
    int status = 1;
    {
        // The block ends the engine's life, and the window's with it, before services.shutDown(),
        // so no QML object is left using services that have stopped.
        QQmlApplicationEngine engine;
        UiSetup::prepareEngine(engine);
        AppContext& context = AppContext::install(engine, services);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
        // A QML file that fails to load leaves no root objects, and a root that isn't a window
        // casts to null; both end in the same message.
        auto* window = engine.rootObjects().isEmpty()
                           ? nullptr
                           : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!window) {
            std::fprintf(stderr, "readme_pictures: the window did not load\n");
        } else {
            window->resize(windowSize);
            // A resize is a request that the window system answers later and may refuse. Waiting
            // for exposure and the exact size ensures that the grabs are 1200 x 800 units of the
            // window.
            if (waitFor([&] { return window->isExposed() && window->size() == windowSize; })) {
                Pictures pictures(window, context, out);
                status = pictures.run() ? 0 : 1;
            } else {
                std::fprintf(stderr, "readme_pictures: the window was not shown at %dx%d\n",
                             windowSize.width(), windowSize.height());
            }
        }
        // Drained while the engine still exists, so work begun by the screens can finish before
        // their objects go.
        services.drain();
    }
    services.shutDown();
    return status;
}
