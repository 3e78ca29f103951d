/*
 * Runs the program from a terminal without its window. CommandLine::wanted() and
 * refuseWithoutDisplay() look at the raw arguments before run() has built its application object;
 * run() then parses them, answers help, version and chord requests directly, and sends the
 * remaining work to the collection's services. Each such job is a coroutine giving an exit status;
 * it is started from the event loop through runAndQuit(), which turns exceptions into messages and
 * ends the loop with that status. Results go to standard output and complaints to standard error.
 * Status 0 is success, 1 a failure or wrong options, and 2 a request whose content could not be
 * used.
 */
#include "app/command_line.h"

#include "app_info.h"
#include "db/database_provider.h"
#include "db/storage_error.h"
#include "db/storage_messages.h"
#include "models/playlist.h"
#include "models/song.h"
#include "print/app_fonts.h"
#include "print/paper_settings.h"
#include "print/sheet_document.h"
#include "print/sheet_painter.h"
#include "services/app_services.h"
#include "services/playlist_service.h"
#include "services/song_csv_transfer.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"
#include "util/app_language.h"
#include "util/capo_shapes.h"
#include "util/chord_spelling_setting.h"
#include "util/chord_voicings.h"
#include "util/error_reporter.h"
#include "util/quit_on_signal.h"
#include "util/safe_file.h"
#include "util/song_format.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QSqlDatabase>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Options that QGuiApplication takes for itself, and whether each is followed by a value.
struct ToolkitOption {
    // Spelled with one dash; wanted() compares it as a whole word, or, for an option with a value,
    // as the part before "=".
    const char* name;
    // True when the value may be the next argument, which wanted() must then skip so as not to
    // take it for a command of its own.
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-display", true},
    {"-geometry", true},
    {"-qwindowgeometry", true},
    {"-qwindowtitle", true},
    {"-qwindowicon", true},
    {"-session", true},
    {"-name", true},
    {"-reverse", false},
    {"-nograb", false},
    {"-dograb", false},
};

// Writes UTF-8 whatever the locale's encoding, and flushes at once: progress lines show while a
// long import is still running, and they keep their order with standard error when both go to the
// same terminal. No line break is added, so the text must bring its own.
void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Takes the message without a final line break, which is added here. A message of several lines
// carries the "verlume: " prefix on its first line only.
void printError(const QString& message) {
    print(stderr, QStringLiteral("verlume: ") + message + u'\n');
}

// Appended to a complaint about the arguments.
QString seeHelp() {
    return u'\n' + QCoreApplication::translate("CommandLine", "(see verlume --help)");
}

// Turns a caught exception back into a sentence for the user by throwing it again and sorting it
// by type. The pointer must not be null, since rethrowing a null one is undefined; exportSongs()
// tests it first. A StorageError with no message for the user and an exception of unknown type
// both end in the same general sentence.
QString reasonOf(const std::exception_ptr& error) {
    try {
        // StorageError is caught ahead of std::exception, so that its message for the user is
        // preferred to what().
        std::rethrow_exception(error);
    } catch (const StorageError& storageError) {
        return storageError.userMessage().isEmpty()
                   ? QCoreApplication::translate("CommandLine",
                                                 "データベースを読み込めませんでした。")
                   : storageError.userMessage();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QCoreApplication::translate("CommandLine", "データベースを読み込めませんでした。");
}

// Gives 0 when the CSV is written and 1 otherwise. Two kinds of failure meet here: an exception,
// which reasonOf() words, and a returned text, which is printed as it stands. The path is taken by
// value, so the coroutine keeps its own copy across each suspension.
QCoro::Task<int> exportSongs(SongService& songs, QString path) {
    SongCsvTransfer transfer(songs);
    // Empty means success; the transfer's own message otherwise.
    QString failure;
    // Carries an exception out of the try block, so that it is worded and reported in one place
    // below it.
    std::exception_ptr error;
    // "-" is standard output, so that an export can be piped.
    QFile standardOutput;
    try {
        if (path == QStringLiteral("-")) {
            // The descriptor itself, not stdio's buffer: a failed write (a full disk) is seen
            // at once.
            standardOutput.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
            // The device is a local of the coroutine and so lives in its frame until the awaited
            // export has finished with it. QFile leaves a descriptor opened this way open when it
            // is destroyed, so standard output stays usable afterwards.
            auto pending = transfer.exportToDevice(&standardOutput);
            failure = co_await pending;
        } else {
            auto pending = transfer.exportToFile(path);
            failure = co_await pending;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        printError(QCoreApplication::translate("CommandLine", "%1 何も書き出していません。")
                       .arg(reasonOf(error)));
        co_return 1;
    }
    if (!failure.isEmpty()) {
        printError(failure);
        co_return 1;
    }
    co_return 0;
}

// Reads the whole CSV file before any row is handed to the store: a file that cannot be read ends
// with 1 and nothing imported. From there on the status is the import result's own.
QCoro::Task<int> importSongs(SongService& songs, QString path) {
    SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(path);
    if (!read.error.isEmpty()) {
        printError(read.error);
        co_return 1;
    }
    SongCsvTransfer transfer(songs);
    // The table is moved rather than copied, as it can be large; read.table must not be used after
    // this line.
    auto pending = transfer.importRows(std::move(read.table));
    const SongCsvTransfer::ImportResult result = co_await pending;
    // Standard output carries the report and nothing else, as the screen shows it; why the
    // import stopped, naming the row, is the last line on standard error.
    print(stdout, result.message);
    if (!result.stop.isEmpty())
        printError(result.stop);
    co_return result.exitStatus();
}

// Several files and folder trees of any song format: each file's lines printed once its songs
// are stored, so that a run stopped half way has said what went in.
QCoro::Task<int> importSongFiles(SongService& songs, QStringList paths) {
    // Both this object and the options are locals of the coroutine, so they stay alive for as long
    // as the awaited import runs.
    SongFileTransfer transfer(songs);
    SongFileTransfer::Options options;
    // Called as the import goes on, not at its end. The lines are printed as they come, whereas
    // the summary below gets its line break here.
    options.onReport = [](const QString& lines) { print(stdout, lines); };
    auto pending = transfer.importFiles(paths, options);
    const SongFileTransfer::ImportResult result = co_await pending;
    print(stdout, result.summary() + u'\n');
    // Problems with what the files hold are listed first, failures after them, each as a line of
    // its own on standard error. The summary has already gone to standard output.
    for (const QString& problem : result.contentProblems + result.failures)
        printError(problem);
    co_return result.exitStatus();
}

// Why the command cannot run, said, and its exit status; nothing when the arguments make sense
// and Qt can open the collection's SQLite file.
std::optional<int> cannotRun(const QString& argumentProblem) {
    // The arguments are judged before the driver, so a mistyped option is reported even where the
    // driver is missing. Only this complaint gets the pointer to the help, as the help could not
    // cure the other.
    if (!argumentProblem.isEmpty()) {
        printError(argumentProblem + seeHelp());
        return 1;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        printError(QCoreApplication::translate("CommandLine",
                                               "Qt's SQLite driver (QSQLITE) is not installed."));
        return 1;
    }
    // An empty optional tells the caller to go on; it is not the same as a status of 0, which
    // would make run() return.
    return std::nullopt;
}

// Writes the whole collection into a folder, one file a song. The format id is "chordpro" or
// "openlyrics", as run() sets it; an empty failure text means success.
QCoro::Task<int> exportFolder(SongService& songs, QString folder, QString formatId) {
    SongFileTransfer transfer(songs);
    auto pending = transfer.exportFolder(folder, formatId);
    const SongFileTransfer::ExportResult result = co_await pending;
    if (!result.failure.isEmpty()) {
        printError(result.failure);
        co_return 1;
    }
    co_return 0;
}

// The records called `name`: one is the one meant; none or several are explained, each listed
// with what tells it apart and the id that chooses it.
// What a choice by name says when it finds none, for one kind of record: %1 the name; and the
// line before the names that contain it, %1 the list.
struct PickTexts {
    QString none;
    QString near;
};

// Built at each call instead of being kept in a constant, so the texts are looked up after run()
// has installed the language. A constant initialised at program start would be fixed before any
// translation is loaded.
PickTexts playlistPickTexts() {
    return {QCoreApplication::translate("CommandLine", "「%1」というプレイリストはありません。"),
            QCoreApplication::translate("CommandLine", "名前にそれを含むプレイリスト:\n  %1")};
}

PickTexts songPickTexts() {
    return {QCoreApplication::translate("CommandLine", "「%1」という曲はありません。"),
            QCoreApplication::translate("CommandLine", "名前にそれを含む曲:\n  %1")};
}

// The several-found text is plural, so it is looked up with its count.
QString severalFound(bool playlists, int count) {
    // Two whole sentences instead of one with the noun put in, so that each can be translated with
    // its own grammar and plural. The count fills %Ln here; %1 and %2 are left for pickByName() to
    // fill.
    return playlists
               ? QCoreApplication::translate(
                     "CommandLine",
                     "「%1」というプレイリストが %Ln つあります。id で一つを選んでください:\n  %2",
                     nullptr, count)
               : QCoreApplication::translate(
                     "CommandLine",
                     "「%1」という曲が %Ln つあります。id で一つを選んでください:\n  %2", nullptr,
                     count);
}

// Sorts the records into those whose name equals `name`, case included, and those that merely
// contain it in any case. Exactly one equal name is returned. With "Blue" asked for among "Blue",
// "blue" and "Blue Moon", the first is chosen; with "blu" all three are only suggested. A near
// match is never chosen, not even a single one. `problem` is written only when nothing is
// returned.
template <typename Record, typename NameOf, typename Describe>
std::optional<Record> pickByName(const QList<Record>& records, const QString& name, bool playlists,
                                 NameOf nameOf, Describe describe, QString& problem) {
    QList<Record> exact;
    QList<Record> near;
    for (const Record& record : records) {
        const QString recordName = nameOf(record);
        // A record goes into one list at most, and an exact match does not appear among the near
        // ones.
        if (recordName == name)
            exact.append(record);
        else if (recordName.contains(name, Qt::CaseInsensitive))
            near.append(record);
    }
    if (exact.size() == 1)
        return exact.first();
    // The separator indents by two spaces, the same as the first entry's indent in the texts, so
    // the entries line up under each other.
    const auto list = [&](const QList<Record>& found) {
        QStringList names;
        for (const Record& record : found)
            names.append(describe(record));
        return names.join(QStringLiteral("\n  "));
    };
    const PickTexts texts = playlists ? playlistPickTexts() : songPickTexts();
    // Near matches are suggested only if no name is equal; when several are equal, just those are
    // listed, since the user evidently knows the name and needs an id.
    if (exact.isEmpty()) {
        problem = texts.none.arg(name);
        if (!near.isEmpty())
            problem += u'\n' + texts.near.arg(list(near));
    } else {
        // Both values go into one arg() call. With two calls in a row, a name that itself holds
        // "%2" would have the list put inside it.
        problem = severalFound(playlists, int(exact.size())).arg(name, list(exact));
    }
    return std::nullopt;
}

// What is to go on paper: one of the four, or nothing with --songbook for every song.
struct Selection {
    // The fields are filled by position in writeChordProSet() and run(), so their order matters. A
    // null string means the option was not given; the choosing code tests isNull(), not isEmpty().
    // run() lets at most one of the four through.
    QString playlistName;
    QString playlistId;
    QString songName;
    QString songId;
};

// The defaults are what holds when the matching option is absent. run() sets these fields from the
// options and writeSheets() carries them over to the document.
struct PaperChoice {
    PaperType type = PaperType::Normal;
    bool fitEachSong = false;
    bool songbook = false;
    // Set only together with songbook; run() refuses --right-hand without --songbook.
    bool rightHandStarts = false;
    // The opposite sense of its option: --no-chord-boxes makes it false.
    bool chordBoxes = true;
};

// One line of the list shown when a name does not settle the choice. It ends with the very option
// and id to type next, so it can be copied from the terminal. The artist is added only when there
// is one, which avoids empty brackets.
QString describeSong(const Song& song) {
    const QString name = song.artistName.isEmpty()
                             ? song.songName
                             : QCoreApplication::translate("CommandLine", "%1（%2）",
                                                           "a name and what tells it apart")
                                   .arg(song.songName, song.artistName);
    // Name and id are filled in by one call, so a percent sign followed by a digit in a song's
    // name is left alone.
    return QStringLiteral("%1  --song-id %2").arg(name, song.songId);
}

// A set as it is told apart from others of its name: its song count and first song.
QString describePlaylist(const Playlist& playlist, const SongList& songs) {
    // The empty set is handled apart because first() must not be called on an empty list. A set of
    // three songs reads as its count and the name of its first song; an empty one shows the count
    // 0 alone.
    const QString contents =
        songs.isEmpty() ? QCoreApplication::translate("CommandLine", "%Ln 曲", nullptr, 0)
                        : QCoreApplication::translate("CommandLine", "%Ln 曲、1 曲目「%1」",
                                                      nullptr, int(songs.size()))
                              .arg(songs.first().songName);
    return QStringLiteral("%1  --playlist-id %2")
        .arg(
            QCoreApplication::translate("CommandLine", "%1（%2）", "a name and what tells it apart")
                .arg(playlist.name, contents),
            playlist.playlistId);
}

// Finds the playlist meant by id or by name, and prints the reason itself when it finds none, so a
// caller only has to end with status 1. The selection is taken by value and lives in the
// coroutine's frame; the services are a reference and must outlive the run, which run() sees to.
QCoro::Task<std::optional<Playlist>> choosePlaylist(AppServices& services, Selection selection) {
    auto pending = services.playlistService().getPlayList();
    const PlaylistList playlists = co_await pending;
    // An id is compared exactly, and one that is not found ends the search here; it does not fall
    // back to the names.
    if (!selection.playlistId.isNull()) {
        for (const Playlist& playlist : playlists) {
            if (playlist.playlistId == selection.playlistId)
                co_return playlist;
        }
        printError(
            QCoreApplication::translate("CommandLine", "id「%1」のプレイリストはありません。")
                .arg(selection.playlistId));
        co_return std::nullopt;
    }
    // What tells sets apart is read only for those listed.
    QHash<QString, SongList> songsOf;
    for (const Playlist& playlist : playlists) {
        // The same test as for the near matches in pickByName(). An equal name also contains
        // itself, so every playlist that can be listed there has its songs in the map by then. The
        // others cost no query.
        if (playlist.name.contains(selection.playlistName, Qt::CaseInsensitive)) {
            auto pendingSongs = services.songService().getSongsByPlaylistId(playlist.playlistId);
            const SongList members = co_await pendingSongs;
            songsOf.insert(playlist.playlistId, members);
        }
    }
    QString problem;
    // pickByName() is not a coroutine and cannot wait for a query, which is why the songs have
    // been gathered beforehand and the describing function only looks them up.
    const auto playlist = pickByName(
        playlists, selection.playlistName, true, [](const Playlist& p) { return p.name; },
        [&](const Playlist& p) { return describePlaylist(p, songsOf.value(p.playlistId)); },
        problem);
    if (!playlist)
        printError(problem);
    co_return playlist;
}

// Works like choosePlaylist(), but without the extra reading: a song's own record already holds
// the name, artist and id that describeSong() shows.
QCoro::Task<std::optional<Song>> chooseSong(AppServices& services, Selection selection) {
    auto pending = services.songService().getSongs();
    const SongList songs = co_await pending;
    if (!selection.songId.isNull()) {
        for (const Song& song : songs) {
            if (song.songId == selection.songId)
                co_return song;
        }
        printError(QCoreApplication::translate("CommandLine", "id「%1」の曲はありません。")
                       .arg(selection.songId));
        co_return std::nullopt;
    }
    QString problem;
    const auto song = pickByName(
        songs, selection.songName, false, [](const Song& s) { return s.songName; }, describeSong,
        problem);
    if (!song)
        printError(problem);
    co_return song;
}

// A song, a whole playlist in its keys, or a book of either or of every song, written to `out`
// as PDF.
QCoro::Task<int> writeSheets(AppServices& services, QString out, Selection selection,
                             PaperChoice choice) {
    // Filled by one of the three branches below: one song, one playlist, or, when nothing was
    // chosen, every song. The last is reached only with --songbook, as run() refuses --pdf without
    // either a choice or a book.
    SheetDocument document;
    if (!selection.songName.isNull() || !selection.songId.isNull()) {
        auto pending = chooseSong(services, selection);
        const std::optional<Song> song = co_await pending;
        // The chooser has already printed why; a second message here would only repeat it.
        if (!song)
            co_return 1;
        document = SheetDocument::forSong(*song);
    } else if (!selection.playlistName.isNull() || !selection.playlistId.isNull()) {
        auto pending = choosePlaylist(services, selection);
        const std::optional<Playlist> playlist = co_await pending;
        if (!playlist)
            co_return 1;
        // Reads through the playlist's id, not its name, so the set chosen is the set printed even
        // if others share its name.
        auto pendingDocument = SheetDocuments::forPlaylist(services.setDao(), playlist->playlistId);
        document = co_await pendingDocument;
    } else {
        auto pendingDocument = SheetDocuments::songbook(services.songService());
        document = co_await pendingDocument;
    }
    // Turned into a book before the settings are applied, since the result replaces the document
    // and the settings must land on the one that is printed. For every song this is asked as well,
    // because that branch implies --songbook.
    if (choice.songbook)
        document = document.asSongbook();
    document.type = choice.type;
    document.fitEachSong = choice.fitEachSong;
    document.rightHandStarts = choice.rightHandStarts;
    // On paper as in the window.
    document.spelling = ChordSpelling(ChordSpellingSetting::stored());
    PaperSettings::applyStored(document);
    // Set after the stored settings, so that the choice made on the command line is the one that
    // stands.
    document.chordBoxes = choice.chordBoxes;
    // "-" is standard output, so that the sheets can be piped.
    const QString failure =
        SheetPainter::writePdf(document, out, SheetPainter::defaultPageSize(), true);
    // writePdf() answers with a text that is empty on success, the same convention as the other
    // writers used here.
    if (!failure.isEmpty()) {
        printError(failure);
        co_return 1;
    }
    co_return 0;
}

// A whole playlist in its keys, written to `out` as one ChordPro file.
QCoro::Task<int> writeChordProSet(AppServices& services, QString out, QString playlistName) {
    // Only the name is filled in; the three null strings mean that neither a playlist id nor a
    // song was asked for.
    auto pending =
        choosePlaylist(services, Selection{playlistName, QString(), QString(), QString()});
    const std::optional<Playlist> playlist = co_await pending;
    if (!playlist)
        co_return 1;
    SongFileTransfer transfer(services.songService());
    auto pendingText = transfer.chordProSet(services.setDao(), playlist->playlistId,
                                            ChordSpelling(ChordSpellingSetting::stored()));
    // Without a value the set could not be read. Nothing is then written to the file, and the
    // message below takes the place of a write failure, so both cases end in the same check.
    const std::optional<QString> text = co_await pendingText;
    // "-" is standard output, so that a set can be piped.
    const QString failure =
        text ? SafeFile::write(out, text->toUtf8(), true)
             : QCoreApplication::translate("CommandLine", "「%1」は読めませんでした。")
                   .arg(playlistName);
    if (!failure.isEmpty()) {
        printError(failure);
        co_return 1;
    }
    co_return 0;
}

// The voicings of one chord, best first, one line each: the frets from the lowest string, "x"
// for a string not played, counted from the capo. A first line starting with "#" says what
// they are for.
int printChord(const QString& name, const QString& tuningName, const QString& capoText) {
    // A null name means that --tuning was not given and selects the standard tuning. Any other
    // text, an empty one included, goes to Tuning::find(), and a text it does not know is refused
    // with the list of known names.
    const std::optional<Tuning> tuning =
        tuningName.isNull() ? std::optional<Tuning>(Tuning::standard()) : Tuning::find(tuningName);
    if (!tuning) {
        QStringList names;
        for (const Tuning& known : Tuning::named())
            names.append(known.name);
        printError(QCoreApplication::translate(
                       "CommandLine", "unknown tuning: %1 (one of %2, or the open strings' notes "
                                      "from the lowest, such as DADGAD)")
                       .arg(tuningName, names.join(QStringLiteral(", "))) +
                   seeHelp());
        return 1;
    }
    // Starts as true because toInt() sets it only when there is a text to convert. For "x" the
    // conversion gives 0 and clears the flag; without the flag that would pass for no capo at all.
    bool isNumber = true;
    const int capo = capoText.isNull() ? 0 : capoText.toInt(&isNumber);
    // Ends with 1, as wrong options do, while an unreadable chord name below ends with 2. "0" and
    // "11" pass; "12", "-1" and "two" do not.
    if (!isNumber || capo < 0 || capo > 11) {
        printError(
            QCoreApplication::translate("CommandLine", "the capo is a fret from 0 to 11, not %1")
                .arg(capoText) +
            seeHelp());
        return 1;
    }
    const ChordName chord = ChordName::parse(name);
    // Begins with "#", so a program reading the output can skip it and take each remaining line as
    // one voicing.
    QString header = QStringLiteral("# %1, %2 (%3)").arg(name, tuning->name, tuning->notes());
    // Without a capo the shape fretted is the chord itself, so the header names a shape only from
    // fret 1 up.
    if (capo > 0) {
        const QString shape = CapoShapes::shapeOf(name, capo, MusicKey{});
        header += QCoreApplication::translate("CommandLine", ", capo %1: the %2 shape")
                      .arg(QString::number(capo), shape);
    }
    // Answered ahead of the isChord() test: a name that says "no chord" was understood, so it gets
    // its header line and status 0 instead of a complaint.
    if (chord.kind == ChordName::Kind::NoChord) {
        print(stdout,
              header + QCoreApplication::translate("CommandLine", ": no chord, nothing to fret") +
                  u'\n');
        return 0;
    }
    if (!chord.isChord()) {
        printError(
            QCoreApplication::translate("CommandLine", "not a chord name the diagrams can read: %1")
                .arg(name));
        return 2;
    }
    // The chord as it sounds is passed along with the capo, not the shape named in the header.
    const QList<Voicing> voicings = ChordVoicings::voicingsFor(name, *tuning, capo);
    QString out = header + u'\n';
    for (const Voicing& voicing : voicings)
        out += voicing.text() + u'\n';
    print(stdout, out);
    // The header has been printed by now even if no voicing follows it, so standard output holds
    // one line and the explanation goes to standard error.
    if (voicings.isEmpty()) {
        printError(QCoreApplication::translate("CommandLine",
                                               "no playable voicing of %1 in this tuning and capo")
                       .arg(name));
        return 2;
    }
    return 0;
}

// Waits for one job and ends the event loop with its status. The task is started by the call that
// creates it and runs up to its first suspension before this function is entered; an exception
// thrown that early is kept in the task and comes out at the co_await below. It is held by value,
// so it lives in this coroutine's frame until it is done.
QCoro::Task<> runAndQuit(AppServices& services, QCoro::Task<int> task) {
    // Stays 1 when the job throws, so each handler below only has to print.
    int status = 1;
    try {
        status = co_await task;
    } catch (const StorageError& error) {
        // SQLite's own text is for the log, which the storage layer has written.
        printError(
            QCoreApplication::translate("CommandLine", "データベースのエラーで中断しました（%1）。")
                .arg(error.userMessage().isEmpty() ? StorageMessages::reasonOf(error)
                                                   : error.userMessage()));
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
    } catch (...) {
        printError(QCoreApplication::translate("CommandLine", "予期しないエラーで中断しました。"));
    }
    // Every write has been awaited; this also lets anything reported on the way be logged.
    services.drain();
    // Makes app.exec() in run() return this status. It has no effect unless the loop is running,
    // so this coroutine has to be started from the loop.
    QCoreApplication::exit(status);
}

// Looked up at the time of the call, so run() must have installed the language first. The arg()
// call belongs to the options part alone, the only one with a %1, which it fills with the file
// patterns of the song formats.
QString helpText() {
    // In four parts, each translated whole: how it is called, what it is, its options, and its
    // exit statuses.
    return QCoreApplication::translate(
               "CommandLine",
               "Usage: verlume [--export <file> | --import <file> [<file>...] |\n"
               "                --export-chordpro <folder> | --export-openlyrics <folder> |\n"
               "                --export-chordpro <file> --playlist <name> |\n"
               "                --pdf <file> (--playlist <name> | --playlist-id <id> |\n"
               "                              --song <name> | --song-id <id>) [--songbook]\n"
               "                              [--type small|normal|large] [--fit]\n"
               "                              [--right-hand] [--no-chord-boxes] |\n"
               "                --pdf <file> --songbook |\n"
               "                --chord <name> [--tuning <tuning>] [--capo <fret>]]\n") +
           u'\n' +
           QCoreApplication::translate(
               "CommandLine",
               "Verlume keeps guitar chord sheets.\n"
               "Without options, it opens its window, which needs a display.\n"
               "With --export or --import, it copies the song collection to or from a CSV file\n"
               "without a window, exactly as the IMPORT／EXPORT screen does.\n") +
           u'\n' +
           QCoreApplication::translate(
               "CommandLine",
               "Options:\n"
               "  --export <file>  Writes every song to <file> as CSV (UTF-8, rows separated by\n"
               "                   CR LF). A regular file already there is replaced; anything\n"
               "                   else (a folder, a pipe, a device) is refused.\n"
               "                   With - as <file>, the CSV goes to standard output.\n"
               "  --import <file>  Updates or adds the songs of the CSV file <file>, row by row.\n"
               "                   The file must be a regular file of at most 1 GB.\n"
               "                   The report goes to standard output; why the import stopped\n"
               "                   goes to standard error, as its last line.\n"
               "                   More files and folders may follow <file>: song files of\n"
               "                   other programs (%1)\n"
               "                   each add their songs as new songs on top, file by file; a\n"
               "                   folder is read with its subfolders. A song already stored\n"
               "                   (same name, artist and markup) is not added again; a file\n"
               "                   exported by this program updates its song. Every file is\n"
               "                   reported as it is stored, then one summary line.\n"
               "  --export-chordpro <folder>\n"
               "                   Writes every song to <folder> as one ChordPro file a song\n"
               "                   (.cho), replacing files of the same name.\n"
               "  --export-openlyrics <folder>\n"
               "                   The same as one OpenLyrics file a song (.xml), which OpenLP\n"
               "                   and other worship programs read.\n"
               "  --export-chordpro <file> --playlist <name>\n"
               "                   Writes the playlist called <name> to <file> as one ChordPro\n"
               "                   file, every song in the playlist's key, its {key} too.\n"
               "                   With - as <file>, it goes to standard output.\n"
               "  --pdf <file> --playlist <name>\n"
               "                   Writes the playlist called <name> to <file> as PDF: a cover\n"
               "                   sheet with its songs, then every song in the playlist's key.\n"
               "  --pdf <file> --song <name>\n"
               "                   Writes the song called <name> to <file> as PDF.\n"
               "                   The paper is the default printer's, else A4 (Letter where\n"
               "                   the locale measures in inches). A name that matches no\n"
               "                   playlist or song, or several, exits with 1 and lists them\n"
               "                   with what tells them apart and their ids.\n"
               "                   With - as <file>, the PDF goes to standard output.\n"
               "  --playlist-id <id>, --song-id <id>\n"
               "                   Choose the playlist or song by the id that list gives.\n"
               "  --songbook       A book instead: a title sheet, contents, every song on a\n"
               "                   new sheet, an index by title and by artist, bookmarks and\n"
               "                   links. Without --playlist, of every song.\n"
               "  --right-hand     In a book, every song starts on an odd sheet (two-sided).\n"
               "  --type small|normal|large\n"
               "                   The size of the type: 10, 12 (the default) or 14 points.\n"
               "  --fit            Every song on as few sheets as it goes on, over one or two\n"
               "                   columns, its type down to 80 % where that saves a sheet.\n"
               "  --no-chord-boxes Leaves out the box of chord diagrams under each song's\n"
               "                   title. The diagrams, their tuning and the chord names\n"
               "                   follow the viewer's settings.\n"
               "  --chord <name> [--tuning <tuning>] [--capo <fret>]\n"
               "                   Prints the ways to finger the chord <name> on a guitar, best\n"
               "                   first, one a line: the frets from the lowest string, x for a\n"
               "                   string not played, counted from the capo. The first line,\n"
               "                   starting with #, names the tuning and the capo's shape.\n"
               "                   <tuning>: Standard (the default), \"Drop D\", DADGAD,\n"
               "                   \"Open G\", \"Open D\", \"Half-step down\", or the open\n"
               "                   strings' notes from the lowest (\"C G C F A D\").\n"
               "                   <fret>: 0 (no capo) to 11. The chord is the one that sounds.\n"
               "  -h, --help       Shows this help.\n"
               "  -v, --version    Shows the version.\n")
               .arg(SongFormats::globs()) +
           u'\n' +
           QCoreApplication::translate(
               "CommandLine",
               "Exit status:\n"
               "  0  Every row of the file was applied, every song file imported (or already\n"
               "     there), or the export was written.\n"
               "  1  A failure stopped the run: a file that cannot be read or written, the\n"
               "     database, a full disk, or wrong options.\n"
               "  2  The file was read, but not every row was applied because of what it holds:\n"
               "     a row without exactly four fields, a quote that is never closed, or no\n"
               "     song rows at all; or a song file that is empty, too large, not text, or in\n"
               "     an encoding that is not read.\n"
               "     The message names the row or the file. For --chord: a name that cannot\n"
               "     be read as a chord, or one that has no playable voicing.\n");
}

} // namespace

// True means that the complaint has been printed and the window should not be opened; false lets
// the caller go on. It has to run before any other application object exists, because Qt allows
// only one at a time and this makes its own. On macOS and on systems that are not Unix it does
// nothing and answers false.
bool CommandLine::refuseWithoutDisplay(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // One variable that is set and not empty is enough. QT_QPA_PLATFORM counts too, since it may
    // name a platform that needs no display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return false;
    }
    // A platform chosen by argument counts like one chosen by variable. Both dash forms are looked
    // for, with the value either joined by "=" or in the next argument.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform" ||
            argument.startsWith("-platform=") || argument.startsWith("--platform="))
            return false;
    }
    // An application object only to say it in the user's language; the program ends next.
    const QCoreApplication application(argc, argv);
    AppLanguage::install(AppLanguage::resolve(QString()));
    printError(QCoreApplication::translate(
        "CommandLine",
        "the window needs a display, and none is set (DISPLAY or "
        "WAYLAND_DISPLAY); without one, use the command line: verlume --export FILE, "
        "verlume --import FILE (see verlume --help)."));
    return true;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

// Tells whether the arguments ask for a command-line run: true as soon as one is found that is not
// a toolkit option. No arguments, or "-style fusion" alone, give false. With "-platform offscreen
// --export songs.csv", the first two are passed over and "--export" gives true. A bare file name
// gives true as well, and run() then judges it.
bool CommandLine::wanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        bool toolkit = false;
        for (const ToolkitOption& option : kToolkitOptions) {
            if (argument == option.name) {
                toolkit = true;
                // Steps over the value in the next argument. If the value is missing, the index
                // simply passes the end and the outer loop stops.
                if (option.takesValue)
                    ++i;
                break;
            }
            // The joined form, such as "-platform=offscreen", holds its value itself, so nothing
            // more is skipped.
            if (option.takesValue && argument.startsWith(QByteArray(option.name) + '=')) {
                toolkit = true;
                break;
            }
        }
        // The QML debugger's argument is compared by its beginning, because its settings are
        // attached to it.
        if (!toolkit && !argument.startsWith("-qmljsdebugger"))
            return true;
    }
    return false;
}

// Returns the exit status for the whole program. The order matters: the raw arguments decide the
// kind of application object, which must exist before the language, the parser and the services.
// The requests are then tried from the most special to the most general, and each block returns,
// so a later one can rely on the earlier ones not having applied.
int CommandLine::run(int argc, char** argv) {
    // Sheets are drawn with the window's fonts, which need the toolkit's font database but no
    // display.
    bool drawing = false;
    // Looks at the raw arguments because the parser reads them from the application object, whose
    // type is still to be decided here.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        drawing = drawing || argument == "--pdf" || argument.startsWith("--pdf=");
    }
    // Must be set before QGuiApplication is constructed, since it picks its platform plugin at
    // that moment.
    if (drawing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared ahead of the services below and therefore destroyed after them, so they never
    // outlive the application object.
    const std::unique_ptr<QCoreApplication> application =
        drawing ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    // Everything said from here on is in the language of the user's environment (LANGUAGE,
    // LC_ALL, LANG), as other programs at a terminal do, numbers included.
    const AppLanguage::Language language = AppLanguage::resolve(QString());
    AppLanguage::install(language);
    QLocale::setDefault(AppLanguage::locale(language));
    // Waits for the application object, as Qt's font database works only once a QGuiApplication
    // exists.
    if (drawing)
        AppFonts::install();
    // The same names as the window's, so that both use the same database file.
    QCoreApplication::setApplicationName(QStringLiteral("Verlume"));
    QCoreApplication::setOrganizationName(QStringLiteral("Verlume"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VERLUME_VERSION));
    // File problems are reported once, in the user's words, on standard error below; a storage
    // failure reaches it through the error reporter or the import's own last line, so the
    // storage layer's technical warnings (a busy run that is then retried) stay out of it.
    QLoggingCategory::setFilterRules(
        QStringLiteral("verlume.csv.warning=false\nverlume.storage.warning=false\n"
                       "verlume.files.warning=false"));

    // The options carry no descriptions, because the help is the text of helpText() and not the
    // parser's own.
    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption exportOption(QStringLiteral("export"), QString(),
                                          QStringLiteral("file"));
    const QCommandLineOption importOption(QStringLiteral("import"), QString(),
                                          QStringLiteral("file"));
    const QCommandLineOption exportOpenLyricsOption(QStringLiteral("export-openlyrics"), QString(),
                                                    QStringLiteral("folder"));
    const QCommandLineOption exportChordProOption(QStringLiteral("export-chordpro"), QString(),
                                                  QStringLiteral("folder"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"), QString(), QStringLiteral("file"));
    const QCommandLineOption playlistOption(QStringLiteral("playlist"), QString(),
                                            QStringLiteral("name"));
    const QCommandLineOption songOption(QStringLiteral("song"), QString(), QStringLiteral("name"));
    const QCommandLineOption playlistIdOption(QStringLiteral("playlist-id"), QString(),
                                              QStringLiteral("id"));
    const QCommandLineOption songIdOption(QStringLiteral("song-id"), QString(),
                                          QStringLiteral("id"));
    const QCommandLineOption songbookOption(QStringLiteral("songbook"));
    const QCommandLineOption rightHandOption(QStringLiteral("right-hand"));
    const QCommandLineOption typeOption(QStringLiteral("type"), QString(), QStringLiteral("size"));
    const QCommandLineOption fitOption(QStringLiteral("fit"));
    const QCommandLineOption noChordBoxesOption(QStringLiteral("no-chord-boxes"));
    const QCommandLineOption chordOption(QStringLiteral("chord"), QString(),
                                         QStringLiteral("name"));
    const QCommandLineOption tuningOption(QStringLiteral("tuning"), QString(),
                                          QStringLiteral("tuning"));
    const QCommandLineOption capoOption(QStringLiteral("capo"), QString(), QStringLiteral("fret"));
    parser.addOptions({helpOption, versionOption, exportOption, importOption, exportChordProOption,
                       pdfOption, playlistOption, songOption, playlistIdOption, songIdOption,
                       songbookOption, rightHandOption, typeOption, fitOption, chordOption,
                       tuningOption, capoOption, exportOpenLyricsOption, noChordBoxesOption});
    // parse() hands errors back, unlike process(), which would print and end the program by
    // itself. Wording and exit status therefore stay with this function.
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText() + seeHelp());
        return 1;
    }
    // Comes before any check of how the options go together, so help is given with status 0 even
    // beside a combination that would be refused.
    if (parser.isSet(helpOption)) {
        print(stdout, helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        print(stdout, QStringLiteral("Verlume %1\n").arg(QStringLiteral(VERLUME_VERSION)));
        return 0;
    }

    // A chord's fingerings need no database.
    if (parser.isSet(chordOption) || parser.isSet(tuningOption) || parser.isSet(capoOption)) {
        // The first rule that is broken gives the message; the ones after it are not tried. An
        // empty text means that the chord can be printed.
        QString problem;
        if (!parser.isSet(chordOption))
            problem = QCoreApplication::translate("CommandLine",
                                                  "--tuning and --capo go with --chord <name>");
        else if (parser.values(chordOption).size() > 1 || parser.values(tuningOption).size() > 1 ||
                 parser.values(capoOption).size() > 1)
            problem = QCoreApplication::translate("CommandLine",
                                                  "give one chord, one tuning and one capo only");
        else if (parser.isSet(exportOption) || parser.isSet(importOption) ||
                 parser.isSet(exportChordProOption) || parser.isSet(pdfOption) ||
                 parser.isSet(playlistOption) || parser.isSet(songOption) ||
                 parser.isSet(playlistIdOption) || parser.isSet(songIdOption) ||
                 parser.isSet(songbookOption) || parser.isSet(rightHandOption) ||
                 parser.isSet(typeOption) || parser.isSet(fitOption) ||
                 parser.isSet(noChordBoxesOption) || !parser.positionalArguments().isEmpty())
            problem = QCoreApplication::translate("CommandLine",
                                                  "--chord goes alone with --tuning and --capo");
        if (!problem.isEmpty()) {
            printError(problem + seeHelp());
            return 1;
        }
        // Null stands for an option that was not given, which printChord() reads as the standard
        // tuning and no capo.
        return printChord(parser.value(chordOption),
                          parser.isSet(tuningOption) ? parser.value(tuningOption) : QString(),
                          parser.isSet(capoOption) ? parser.value(capoOption) : QString());
    }

    // With a playlist, the value of --export-chordpro is one file; without, it is a folder and is
    // handled at the end. This has to come before the PDF block, which treats --playlist as a
    // choice of what to print and would refuse it for want of --pdf.
    if (parser.isSet(exportChordProOption) && parser.isSet(playlistOption) &&
        !parser.isSet(pdfOption)) {
        QString problem;
        if (parser.values(exportChordProOption).size() > 1 ||
            parser.values(playlistOption).size() > 1)
            problem = QCoreApplication::translate("CommandLine", "give one file and one name only");
        else if (parser.isSet(exportOption) || parser.isSet(importOption) ||
                 parser.isSet(songOption) || !parser.positionalArguments().isEmpty())
            problem = QCoreApplication::translate(
                "CommandLine", "--export-chordpro with --playlist goes alone with its name");
        // Returns before the services are built, so a run with wrong arguments does not get as far
        // as the collection.
        if (const std::optional<int> status = cannotRun(problem))
            return *status;
        const QString out = parser.value(exportChordProOption);
        const QString playlistName = parser.value(playlistOption);
        AppServices services({.reporter = &errorReporter()});
        // The function is queued and runs once exec() has started the loop. It is gone soon after
        // the job's first suspension, but the coroutines keep copies of the file and name in their
        // own frames. The services are taken by reference and stay alive on this function's stack
        // until the loop has ended.
        QMetaObject::invokeMethod(
            &app,
            [&services, out, playlistName] {
                runAndQuit(services, writeChordProSet(services, out, playlistName));
            },
            Qt::QueuedConnection);
        QuitOnSignal::install();
        const int status = app.exec();
        // Called once the loop has ended, while both the services and the application object still
        // exist.
        services.shutDown();
        return status;
    }

    // The options that say what to print; at most one of them may be given, which the count below
    // checks.
    const QList<QCommandLineOption> choosing = {playlistOption, playlistIdOption, songOption,
                                                songIdOption};
    const QList<QCommandLineOption> paperOptions = {songbookOption, rightHandOption, typeOption,
                                                    fitOption, noChordBoxesOption};
    const auto anySet = [&](const QList<QCommandLineOption>& options) {
        return std::any_of(options.begin(), options.end(),
                           [&](const QCommandLineOption& o) { return parser.isSet(o); });
    };
    // Entered for any of these options, not just --pdf, so that a lone "--fit" is told it goes
    // with --pdf.
    if (parser.isSet(pdfOption) || anySet(choosing) || anySet(paperOptions)) {
        // Counts different options, not repeats: --playlist with --song gives 2 and is refused,
        // while --song given twice counts as 1 and is caught by a later check. A count of 0 is
        // accepted only with --songbook, meaning every song.
        const qsizetype chosen = std::count_if(choosing.begin(), choosing.end(),
                                               [&](const auto& o) { return parser.isSet(o); });
        const bool bySong = parser.isSet(songOption) || parser.isSet(songIdOption);
        // The order is part of the meaning: the position in this list is converted to a PaperType
        // below, so it has to follow the order of that enumeration.
        static const QStringList types = {QStringLiteral("small"), QStringLiteral("normal"),
                                          QStringLiteral("large")};
        QString problem;
        if (!parser.isSet(pdfOption))
            problem = QCoreApplication::translate(
                "CommandLine", "--playlist, --song, --songbook and the paper options go "
                               "with --pdf <file>");
        else if (chosen > 1 || (chosen == 0 && !parser.isSet(songbookOption)))
            problem = QCoreApplication::translate(
                "CommandLine", "give --pdf one of --playlist <name>, --playlist-id <id>, "
                               "--song <name>, --song-id <id>, or --songbook");
        else if (bySong && parser.isSet(songbookOption))
            problem = QCoreApplication::translate(
                "CommandLine", "--songbook goes with a playlist or with every song");
        else if (parser.isSet(rightHandOption) && !parser.isSet(songbookOption))
            problem =
                QCoreApplication::translate("CommandLine", "--right-hand goes with --songbook");
        else if (parser.isSet(typeOption) && !types.contains(parser.value(typeOption)))
            problem =
                QCoreApplication::translate("CommandLine", "--type is small, normal or large");
        else if (std::any_of(choosing.begin(), choosing.end(),
                             [&](const auto& o) { return parser.values(o).size() > 1; }) ||
                 parser.values(pdfOption).size() > 1 || parser.values(typeOption).size() > 1)
            problem = QCoreApplication::translate("CommandLine", "give one file and one name only");
        else if (parser.isSet(exportOption) || parser.isSet(importOption) ||
                 parser.isSet(exportChordProOption) || !parser.positionalArguments().isEmpty())
            problem = QCoreApplication::translate("CommandLine", "--pdf goes alone with its name");
        if (const std::optional<int> status = cannotRun(problem))
            return *status;
        const QString out = parser.value(pdfOption);
        // Gives null for an option that is absent, which is how Selection marks what was not asked
        // for.
        const auto valueOf = [&](const QCommandLineOption& option) {
            return parser.isSet(option) ? parser.value(option) : QString();
        };
        const Selection selection{valueOf(playlistOption), valueOf(playlistIdOption),
                                  valueOf(songOption), valueOf(songIdOption)};
        PaperChoice choice;
        // The value has been checked against the list above, so indexOf() cannot give -1 here.
        // "large", for example, is at index 2 and becomes PaperType(2). Without --type the default
        // of PaperChoice stays.
        if (parser.isSet(typeOption))
            choice.type = PaperType(types.indexOf(parser.value(typeOption)));
        choice.fitEachSong = parser.isSet(fitOption);
        choice.songbook = parser.isSet(songbookOption);
        choice.rightHandStarts = parser.isSet(rightHandOption);
        choice.chordBoxes = !parser.isSet(noChordBoxesOption);
        AppServices services({.reporter = &errorReporter()});
        // Selection and paper choice are copied into the queued function, and again into the
        // coroutine's frame, so neither depends on this block's locals; only the services are
        // shared by reference.
        QMetaObject::invokeMethod(
            &app,
            [&services, out, selection, choice] {
                runAndQuit(services, writeSheets(services, out, selection, choice));
            },
            Qt::QueuedConnection);
        QuitOnSignal::install();
        const int status = app.exec();
        services.shutDown();
        return status;
    }

    const bool exporting = parser.isSet(exportOption);
    const bool importing = parser.isSet(importOption);
    // Song files beyond one CSV: every path after --import, or a file that is no CSV.
    QStringList songFiles = parser.values(importOption) + parser.positionalArguments();
    // Tells the general import from the CSV one. "--import a.csv" alone is the CSV import, in any
    // case of the ending; "--import a.cho" or "--import a.csv b.csv" is the general one. first()
    // is reached only when --import is set, so the list holds at least one path by then.
    const bool importingSongFiles =
        importing && !exporting && !parser.isSet(exportChordProOption) &&
        !parser.isSet(exportOpenLyricsOption) &&
        (songFiles.size() > 1 || !songFiles.first().endsWith(u".csv", Qt::CaseInsensitive));
    // One folder export, in ChordPro or OpenLyrics.
    const bool chordProFolder = parser.isSet(exportChordProOption);
    // Refers to one of the two options declared above, so the checks and the reading of the folder
    // need not ask again which format was meant.
    const QCommandLineOption& folderOption =
        chordProFolder ? exportChordProOption : exportOpenLyricsOption;
    // True for either folder format, not for ChordPro alone. The comparison holds when exactly one
    // of the two options is set: neither or both give false. Exactly one folder is required as
    // well.
    const bool exportingChordPro =
        (chordProFolder != parser.isSet(exportOpenLyricsOption)) && !exporting && !importing &&
        parser.positionalArguments().isEmpty() && parser.values(folderOption).size() == 1;
    QString problem;
    if (importingSongFiles || exportingChordPro) {
        // The paths are looked at one by one as they are read or written.
    } else if (!parser.positionalArguments().isEmpty())
        problem = QCoreApplication::translate("CommandLine", "unexpected argument: %1")
                      .arg(parser.positionalArguments().first());
    else if (exporting == importing)
        problem = exporting ? QCoreApplication::translate(
                                  "CommandLine", "give either --export or --import, not both")
                            : QCoreApplication::translate("CommandLine", "nothing to do");
    else if (parser.values(exporting ? exportOption : importOption).size() > 1)
        problem = QCoreApplication::translate("CommandLine", "give one file only");
    // Reached by both kinds of run, so the driver is checked for imports and exports of song files
    // too, whose problem text is left empty above.
    if (const std::optional<int> status = cannotRun(problem))
        return *status;

    // Used by the CSV export and import alone; the other jobs take their paths from songFiles or
    // the folder option.
    const QString path = parser.value(exporting ? exportOption : importOption);
    AppServices services({.reporter = &errorReporter()});
    // One pass over the collection: SQLite's default page cache serves it as well as a large one.
    services.databaseProvider().setCacheSize(2000);
    // Started from the event loop, so that its exit() always finds the loop running.
    if (importingSongFiles || exportingChordPro) {
        // Empty in an import of song files, which does not look at it.
        const QString folder = parser.value(folderOption);
        const QString formatId =
            chordProFolder ? QStringLiteral("chordpro") : QStringLiteral("openlyrics");
        QMetaObject::invokeMethod(
            &app,
            [&services, importingSongFiles, songFiles, folder, formatId] {
                // Only the chosen side of the condition below is evaluated, and so only one job is
                // started.
                SongService& songs = services.songService();
                runAndQuit(services, importingSongFiles ? importSongFiles(songs, songFiles)
                                                        : exportFolder(songs, folder, formatId));
            },
            Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(
            &app,
            [&services, exporting, path] {
                SongService& songs = services.songService();
                runAndQuit(services,
                           exporting ? exportSongs(songs, path) : importSongs(songs, path));
            },
            Qt::QueuedConnection);
    }
    QuitOnSignal::install();
    // Returns when runAndQuit() ends the loop, with the status it passed on.
    const int status = app.exec();
    services.shutDown();
    return status;
}
