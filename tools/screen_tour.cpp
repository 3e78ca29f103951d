// screen_tour [--language ja|en] [--size WIDTHxHEIGHT] --out DIR
//
// Takes the program's own window, over a small collection in a database of its own, through
// every screen and the dialogs and menus they open, and writes one picture of each to DIR
// (01_song_list.png, ...), in the language and at the window size asked for: a look at all of
// it costs a minute. Run it under a real display server (xvfb-run): the offscreen platform
// leaves out the Material backgrounds of dialogs and buttons.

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
#include "sheet/chord_sheet_pages.h"
#include "sync/library_folder.h"

#include "wait_for.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <functional>

// Seeds a temporary database with three songs and two playlists, then drives the real window with
// clicks, keys and route changes, saving a numbered picture at each stop. main() sets up the home,
// language, data and window; Tour::run() is one long chain of steps that each return true to go
// on. Steps wait on the QML items themselves, found by objectName, and the first that fails prints
// a message and ends the tour with status 1. Every step starts from the state the one before it
// left, so their order is part of the script.
Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

using ToolWait::settle;
using ToolWait::waitFor;

// Indexes match the songs list in main(). Entry 0 is the song opened and edited alone; entry 1 is
// the one opened from the playlist and later put into conflict.
const char* const songIds[] = {"00000000-0000-4000-8000-000000000001",
                               "00000000-0000-4000-8000-000000000002",
                               "00000000-0000-4000-8000-000000000003"};
// The playlist that receives all three songs; the next one gets none, for the picture of an empty
// list.
const char* const setId = "00000000-0000-4000-8000-0000000000a1";
const char* const emptySetId = "00000000-0000-4000-8000-0000000000a2";

// A shown item by objectName, popups and list delegates included.
QQuickItem* findShown(QQuickItem* item, const QString& name) {
    // An invisible item hides its children too, so the whole branch is skipped. This also ends the
    // search on a null root.
    if (!item || !item->isVisible())
        return nullptr;
    // The item is tested before its children, so with repeated names, as in list delegates, the
    // first in child order wins.
    if (item->objectName() == name)
        return item;
    // Follows visual children rather than QObject children, because an open popup or a delegate
    // may have a QObject parent elsewhere than where it is shown.
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findShown(child, name))
            return found;
    }
    return nullptr;
}

// Holds the steps of the tour and the running picture number. The window, context and library
// folder belong to main() and must outlive it.
class Tour {
public:
    Tour(QQuickWindow* window, AppContext& app, LibraryFolder& library, QString out)
        : m_window(window)
        , m_app(app)
        , m_library(library)
        , m_out(std::move(out)) {}

    // Returns true only if the whole chain ran. Because && stops at the first false, nothing is
    // clicked on a screen that failed to appear.
    bool run() {
        Navigator& nav = *m_app.navigator();
        const QString firstSong = QString::fromLatin1(songIds[0]);
        // Entry 1 is the playlist member stored with a key shift of 2, so the playlist viewer and
        // its key dialog show a shifted song.
        const QVariantMap setSong{{QStringLiteral("songId"), QString::fromLatin1(songIds[1])},
                                  {QStringLiteral("playlistId"), QString::fromLatin1(setId)}};

        // Pictures are numbered in the order of the chain, so inserting a shot renumbers those
        // after it. Most popups are closed with Escape before the next click, since an open one
        // could take that click. The second shareButton click is different: its panel is still
        // open when replace() removes the viewer, and the playlists screen is grabbed right after.
        // conflict() comes near the end because it switches on the library folder, which stays on.
        return screen("homeScreen") && shot("song_list") && //
               click("searchAction") && shot("song_list_search") && key(Qt::Key_Escape) &&
               click("drawerButton") && shot("drawer") && key(Qt::Key_Escape) &&
               go([&] { nav.push(RouteName::newSong); }, "newSongScreen") && click("saveButton") &&
               shot("new_song_required") &&
               go([&] { nav.push(RouteName::editSong, firstSong); }, "editSongScreen") &&
               shot("edit_song") && click("deleteAction") && shot("edit_song_delete") &&
               key(Qt::Key_Escape) && invoke("viewModel", "askToLeave") &&
               shot("edit_song_leave") && key(Qt::Key_Escape) &&
               go([&] { nav.resetToHome(); }, "homeScreen") &&
               go([&] { nav.push(RouteName::viewSong, firstSong); }, "viewSongScreen") &&
               viewer() && shot("song_viewer") && click("chordDiagramsAction") &&
               shot("song_viewer_diagrams") && click("viewerMenuAction") &&
               shot("song_viewer_chord_menu") && key(Qt::Key_Escape) &&
               step([] { appSettings().setChordNotation(1); }) && click("shownKeyButton") &&
               shot("song_viewer_shown_key") && key(Qt::Key_Escape) && step([] {
                   // Puts the notation back to 0 and turns the diagrams off, so the viewer
                   // pictures that follow don't carry over the settings of the preceding ones.
                   appSettings().setChordNotation(0);
                   appSettings().setChordDiagrams(false);
               }) &&
               click("printAction") && shot("song_viewer_print") && key(Qt::Key_Escape) &&
               click("shareButton") && shot("song_viewer_share") && click("shareClose") &&
               click("shareButton") &&
               go([&] { nav.replace(RouteName::playlists); }, "playlistAllScreen") &&
               shot("playlists") &&
               go([&] { nav.push(RouteName::newPlaylist); }, "newPlaylistScreen") &&
               click("saveButton") && shot("new_playlist_required") && click("addSongsButton") &&
               shot("new_playlist_choose") && key(Qt::Key_Escape) &&
               go([&] { nav.replace(RouteName::playlistSongs, QString::fromLatin1(setId)); },
                  "playlistSongsScreen") &&
               shot("playlist_songs") && click("printAction") && shot("playlist_songs_print") &&
               key(Qt::Key_Escape) && click("glanceAction") && shot("playlist_songs_glance") &&
               click("glanceAction") &&
               go([&] { nav.push(RouteName::editPlaylist, QString::fromLatin1(setId)); },
                  "editPlaylistScreen") &&
               shot("edit_playlist") && click("deleteAction") && shot("edit_playlist_delete") &&
               key(Qt::Key_Escape) &&
               go([&] { nav.replace(RouteName::viewPlaylistSong, setSong); },
                  "viewPlaylistSongScreen") &&
               viewer() && shot("playlist_viewer") && click("printAction") &&
               shot("playlist_viewer_print") && key(Qt::Key_Escape) && click("keyAction") &&
               shot("key_dialog") && key(Qt::Key_Escape) &&
               go([&] { nav.replace(RouteName::importExport); }, "importExportScreen") &&
               shot("import_export") && folderQuestion() && shot("import_export_replace_folder") &&
               key(Qt::Key_Escape) && sameNames() && shot("import_export_same_names") &&
               key(Qt::Key_Escape) &&
               go([&] { nav.replace(RouteName::playlistSongs, QString::fromLatin1(emptySetId)); },
                  "playlistSongsScreen") &&
               shot("playlist_songs_empty") && conflict() && click("drawerButton") &&
               shot("drawer_library_folder") && key(Qt::Key_Escape) && shot("sync_conflict") &&
               click("syncConflictCompare") && shot("sync_conflict_compare");
    }

private:
    // Null during a stack transition as well as when there is no stack, so callers that poll treat
    // it as not yet there.
    QQuickItem* current() const {
        QQuickItem* stack = m_window->findChild<QQuickItem*>(QStringLiteral("stack"));
        return stack && !stack->property("busy").toBool()
                   ? stack->property("currentItem").value<QQuickItem*>()
                   : nullptr;
    }
    // Starts one level above the content item if it has a parent, so that findShown() also reaches
    // items placed beside the content.
    QQuickItem* root() const {
        QQuickItem* content = m_window->contentItem();
        return content->parentItem() ? content->parentItem() : content;
    }

    // Waits for the named screen to finish its transition, then settles so that what it loads on
    // arrival can show.
    bool screen(const char* name) {
        if (!waitFor([&] { return current() && current()->objectName() == QLatin1String(name); }))
            return fail(QStringLiteral("%1 was not shown").arg(QLatin1String(name)));
        settle();
        return true;
    }
    // Changes the route and waits for the screen it should lead to. Inside, step is the parameter,
    // which hides the member function of that name.
    bool go(const std::function<void()>& step, const char* name) {
        step();
        return screen(name);
    }
    // Follows screen() in the chain: the viewer can be current before its sheet has pages, and a
    // page can exist before it is painted.
    bool viewer() {
        if (!waitFor([&] {
                const auto* sheet = current() ? current()->findChild<ChordSheetPages*>() : nullptr;
                return sheet && sheet->pageCount() > 0 && sheet->isCurrentPageDrawn();
            }))
            return fail(QStringLiteral("the viewer showed no page"));
        return true;
    }
    // Waits for the item to be shown, so it can follow directly on a step that opens a menu or
    // dialog. The predicate stores its find in item, which is therefore set once the wait
    // succeeds.
    bool click(const char* name) {
        QQuickItem* item = nullptr;
        if (!waitFor([&] { return (item = findShown(root(), QLatin1String(name))) != nullptr; }))
            return fail(QStringLiteral("no %1 to click").arg(QLatin1String(name)));
        // Maps the item's own middle to window coordinates. A 40 x 40 button whose corner is at
        // (1100, 10) is clicked at (1120, 30).
        const QPoint centre =
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // The click goes to the window at a point, not to the item, so it takes the same way as a
        // user's and lands on whatever lies on top there.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        settle();
        return true;
    }
    // Wraps a change that has no result of its own, such as a setting, so that it fits in the
    // chain.
    bool step(const std::function<void()>& change) {
        change();
        settle();
        return true;
    }
    // Returns true whether or not anything reacted to the key; a popup that stayed open shows up
    // in a later step or picture.
    bool key(Qt::Key key) {
        QTest::keyClick(m_window, key);
        settle();
        return true;
    }
    // Searches QObject children, since a view model isn't a visual item and findShown() can't see
    // it. The method is called by name without arguments, and an unknown name makes invokeMethod()
    // return false, which ends the tour.
    bool invoke(const char* object, const char* method) {
        QObject* target =
            current() ? current()->findChild<QObject*>(QLatin1String(object)) : nullptr;
        if (!target || !QMetaObject::invokeMethod(target, method))
            return fail(QStringLiteral("cannot call %1").arg(QLatin1String(method)));
        settle();
        return true;
    }
    // A folder that already holds a ChordPro file: the export asks before replacing.
    bool folderQuestion() {
        const QString folder = m_scratch.filePath(QStringLiteral("Set list folder"));
        QDir().mkpath(folder);
        // The file is left empty; it is there so that the export target already holds a .cho file.
        QFile file(folder + QStringLiteral("/old.cho"));
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(file.fileName()));
        file.close();
        QObject* model = current()->findChild<QObject*>(QStringLiteral("viewModel"));
        // The call is resolved by name and argument type at run time, so the Q_ARG type must stay
        // that of the invoked method.
        QMetaObject::invokeMethod(model, "requestChordProExport",
                                  Q_ARG(QUrl, QUrl::fromLocalFile(folder)));
        settle();
        return true;
    }
    // A file whose song has a stored song's name and artist but other chords is held back.
    bool sameNames() {
        const QString path = m_scratch.filePath(QStringLiteral("morning.cho"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(path));
        // Title and artist are those of the stored Morning Road, but its chords are [A][E] where
        // the stored song begins [G][D/F#]. Making them equal would take away the difference that
        // this step is about.
        file.write("{title: Morning Road}\n{artist: The Lanterns}\n[A][E]\nother chords\n");
        // Closing flushes the text to disk before the import opens the same path.
        file.close();
        QObject* model = current()->findChild<QObject*>(QStringLiteral("viewModel"));
        QMetaObject::invokeMethod(model, "importSongFiles",
                                  Q_ARG(QList<QUrl>, {QUrl::fromLocalFile(path)}));
        // The question may appear some time after the call returns, so a non-empty property is
        // taken as the sign that the import has stopped to ask.
        if (!waitFor([&] { return !model->property("sameNameQuestion").toString().isEmpty(); }))
            return fail(QStringLiteral("the import held no song back"));
        settle();
        return true;
    }
    // A library folder in which another machine changed a song too: the conflict bar shows.
    bool conflict() {
        const QString folder = m_scratch.filePath(QStringLiteral("Library"));
        // Set before the folder is given, so the short delays already hold when the library starts
        // to work with it.
        m_library.setDelays(20, 20);
        appSettings().setLibraryFolder(folder);
        m_library.setFolder(folder);
        // Runs an event loop until the sync is done. This first pass writes the stored songs into
        // the folder, which gives the step a real file to make a rival copy of.
        QCoro::waitFor(m_library.syncNow());
        // Matched by pattern because the name may carry more than the title.
        const QStringList written = QDir(folder + QStringLiteral("/songs"))
                                        .entryList({QStringLiteral("Morning Road*.cho")});
        // Builds the name from the written file: "Morning Road.cho" would give "Morning
        // Road.sync-conflict-20270101-120000-ABCDEF7.cho". completeBaseName() removes just the
        // last suffix, so a dot within the title survives.
        QFile copy(folder + QStringLiteral("/songs/") +
                   QFileInfo(written.value(0)).completeBaseName() +
                   QStringLiteral(".sync-conflict-20270101-120000-ABCDEF7.cho"));
        // The list is tested first, so with no written song the made-up name is never opened and
        // no stray file appears.
        if (written.isEmpty() || !copy.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("the library folder was not written"));
        // The copy carries the id of the stored song, which marks it as another state of that song
        // and not a new one, and its chords differ so that the comparison has something to show.
        copy.write(QStringLiteral("{title: Morning Road}\n{artist: The Lanterns}\n"
                                  "{x_verlume_id: %1}\n[C][G]\nchanged elsewhere\n")
                       .arg(QString::fromLatin1(songIds[1]))
                       .toUtf8());
        copy.close();
        // The second pass runs after the copy is closed, so it meets the complete file.
        QCoro::waitFor(m_library.syncNow());
        if (!waitFor([&] { return findShown(root(), QStringLiteral("syncConflictBar")); }))
            return fail(QStringLiteral("no conflict was shown"));
        settle();
        return true;
    }
    // Every picture of the tour is taken here, after the pointer has been moved 50 units beyond
    // the window's lower right corner so that no item is drawn as hovered.
    bool shot(const char* name) {
        QCursor::setPos(
            m_window->mapToGlobal(QPoint(m_window->width() + 50, m_window->height() + 50)));
        settle(300);
        const QImage image = m_window->grabWindow();
        // The number is padded to two digits with zeros so that the files sort in tour order: the
        // first is 01_song_list.png and the twelfth begins with 12.
        const QString path =
            QStringLiteral("%1/%2_%3.png").arg(m_out).arg(++m_count, 2, 10, QChar(u'0')).arg(name);
        if (image.isNull() || !image.save(path))
            return fail(QStringLiteral("cannot write %1").arg(path));
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    // The false it returns ends the chain in run(), so one message is printed for a failed tour.
    static bool fail(const QString& message) {
        std::fprintf(stderr, "screen_tour: %s\n", qPrintable(message));
        return false;
    }

    QQuickWindow* m_window;
    AppContext& m_app;
    LibraryFolder& m_library;
    QString m_out;
    // Holds the files that the export, import and sync steps work on, apart from the pictures, and
    // is deleted together with the Tour.
    QTemporaryDir m_scratch;
    // Raised before use, so numbering begins at 1.
    int m_count = 0;
};

} // namespace

// Order matters throughout: home directories, then application, then language and data, and the
// window last.
int main(int argc, char** argv) {
    // A home of its own: the tour never shows (or changes) a user's songs and settings.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Set before the application and the settings exist, because Qt looks up its data, config and
    // cache locations through these variables on Linux.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }

    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Verlume"));
    QGuiApplication::setOrganizationName(QStringLiteral("Verlume"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("ja or en (the system's otherwise)."),
                                            QStringLiteral("CODE"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("The window's size (1200x778)."),
                                        QStringLiteral("WxH"), QStringLiteral("1200x778"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Where to write."),
                                       QStringLiteral("DIR"));
    parser.addOptions({languageOption, sizeOption, outOption});
    parser.process(app);
    // "1200x778" splits into 1200 and 778. A missing or non-numeric part becomes 0 through value()
    // and toInt(), so "1200" alone gives 1200 x 0.
    const QStringList size = parser.value(sizeOption).split(u'x');
    const QSize windowSize(size.value(0).toInt(), size.value(1).toInt());
    // A QSize is empty if either side is zero or less, so malformed sizes end here as well.
    // showHelp() leaves the process.
    if (!parser.isSet(outOption) || windowSize.isEmpty())
        parser.showHelp(1);
    QDir().mkpath(parser.value(outOption));

    UiSetup::prepareApplication();
    // Chosen and applied before the engine loads, so the QML texts are created in that language
    // from the start.
    appSettings().setLanguage(parser.value(languageOption));
    appSettings().applyLanguage();

    AppServices services(AppServices::Options{});
    // Kept in the order of songIds. The last field falls from 3 to 1, and two songs carry a {key:
    // ...} line while the third has none.
    const QList<Song> songs{
        {QString::fromLatin1(songIds[0]), QStringLiteral("夜明けのうた"), QStringLiteral("ミナト"),
         QStringLiteral("{key: Am}\n{comment:Intro}\n[Am][F][C][G]\n{comment:Verse}\n"
                        "[Am][F][C][G]\nまだ暗い空に 小さな星がひとつ\n"),
         3},
        {QString::fromLatin1(songIds[1]), QStringLiteral("Morning Road"),
         QStringLiteral("The Lanterns"),
         QStringLiteral("{key: G}\n{comment:Verse}\n[G][D/F#][Em][C]\nOut on the morning road\n"),
         2},
        {QString::fromLatin1(songIds[2]), QStringLiteral("Last Train Home"),
         QStringLiteral("The Lanterns"),
         QStringLiteral("[D][A/C#][Bm][G]\nThe last train home is running late\n"), 1},
    };
    for (const Song& song : songs)
        services.songDao().createSong(song);
    services.playlistDao().createPlaylist(
        Playlist{QString::fromLatin1(setId), QStringLiteral("Friday Set"), 2});
    services.playlistDao().createPlaylist(
        Playlist{QString::fromLatin1(emptySetId), QStringLiteral("Empty Set"), 1});
    // The song at index 1, Morning Road, gets a shift of 2 and the others 0. The last field counts
    // down 3, 2, 1.
    for (qsizetype i = 0; i < songs.size(); ++i) {
        services.relateSongToPlaylistDao().createRelation(RelateSongToPlaylist{
            songs[i].songId, QString::fromLatin1(setId), i == 1 ? 2 : 0, songs.size() - i});
    }
    // Done before the library folder and the engine are created, so both begin with all songs and
    // playlists in place.
    services.databaseProvider().drain();

    int status = 1;
    {
        // Off until the tour reaches it; declared before the engine, which shows it.
        LibraryFolder library(services, home.filePath(QStringLiteral("library-folder.json")));
        // Locals are destroyed in reverse order: the engine and its window go first, then the
        // library folder they show, and the services after the block.
        QQmlApplicationEngine engine;
        UiSetup::prepareEngine(engine);
        AppContext& context = AppContext::install(engine, services);
        // Given to the context before Main.qml is loaded, so bindings find the library folder at
        // their first evaluation.
        context.setLibraryFolder(&library);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
        auto* window = engine.rootObjects().isEmpty()
                           ? nullptr
                           : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (window) {
            window->resize(windowSize);
            // The window system may apply the size late or not at all, so the tour starts only
            // when the window is exposed at the size asked for.
            if (waitFor([&] { return window->isExposed() && window->size() == windowSize; }))
                status = Tour(window, context, library, parser.value(outOption)).run() ? 0 : 1;
            else
                std::fprintf(stderr, "screen_tour: the window was not shown at that size\n");
        }
        // Lets outstanding work finish while the screens and the library folder still exist.
        services.drain();
    }
    // Comes after the block, when nothing in the window can call the services any more.
    services.shutDown();
    return status;
}
