/*
 * Drives the built program as a child process and judges it by exit status, standard output,
 * standard error and the files it leaves behind. Each test starts from an empty temporary home,
 * writes its input there, runs the program one or more times through the shared helpers, and reads
 * the results back through an export or straight from disk. The runs within a test share the song
 * database under that home, so their order matters: a song has to be imported before it can be
 * exported or added to a playlist. Table-driven tests pair a data function listing arguments and
 * expected texts with a function of the same name that runs once per row.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// Runs the real program with a data folder of its own and without a display.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void exportAndImportThroughTheSameDatabase();
    void exitStatuses_data();
    void exitStatuses();
    void faultyImportAppliesNothing();
    void pipes();
    void setAsOneChordProFile();
    void chordFingerings_data();
    void chordFingerings();
    void libraryKilledHalfWayThenAgain();
    void openLyricsFolderRoundTrip();
    void unreadableToTheUserWhoImports();
    void languageOfTheEnvironment_data();
    void languageOfTheEnvironment();

private:
    // The status keeps apart what an exit code alone cannot: 0 and above is the program's own exit
    // code, -2 means it crashed, and -1 means it did not start or did not finish in time. The
    // tests expect 0, 1 or 2, so a hang or a crash fails the status comparison.
    struct Run {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    Run verlume(const QStringList& arguments, const QString& standardOutputFile = {});
    void prepare(QProcess& process) const;
    QString path(const QString& name) const { return m_home->filePath(name); }
    // QVERIFY and QCOMPARE return from the function they stand in. A failed write therefore marks
    // the test as failed but does not stop the caller, which goes on to its next line.
    void writeFile(const QString& name, const QByteArray& bytes);

    // Owns the folder on disk: replacing or destroying the pointer deletes the folder with its
    // contents. The helpers ask it for its path at the time of the call, so a new folder takes
    // effect from the next run on.
    std::unique_ptr<QTemporaryDir> m_home;
    // Set for the program's runs, over the test's own; a null value removes the variable.
    QHash<QString, QString> m_environment;
};

// Qt Test calls this before each test function and again before each data row, on the same object.
// Overrides left in m_environment would leak into the next row without the clear, and a new folder
// gives each row an empty song collection.
void TestCommandLine::init() {
    m_environment.clear();
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

// Blocks until the program ends, for 60 seconds at most. With standardOutputFile set, the output
// goes to that file and Run::out stays empty, while standard error is still captured.
TestCommandLine::Run TestCommandLine::verlume(const QStringList& arguments,
                                              const QString& standardOutputFile) {
    QProcess process;
    prepare(process);
    if (!standardOutputFile.isEmpty())
        process.setStandardOutputFile(standardOutputFile);
    process.start(QStringLiteral(VERLUME_BINARY), arguments);
    Run run;
    // Also false when the program could not be started. The kill is followed by a second wait so
    // that the QProcess is not destroyed with its child still running; the default Run, with
    // status -1, is then returned.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Starts from the environment of the test itself, then redirects the home and XDG folders into
// m_home, so that the developer's own collection is not touched. Used by verlume() and by the
// tests that need a QProcess of their own, to kill it or to start it as another user.
void TestCommandLine::prepare(QProcess& process) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(".local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(".config"));
    // The display variables are dropped so that a run that wants a window has to refuse, even when
    // the tests are started from a desktop session.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Applied last, so that a test's setting wins over both the inherited value and the ones
    // above. Null and empty differ here: a null QString unsets the variable, an empty one sets it
    // to nothing.
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it) {
        if (it.value().isNull())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(environment);
    // A relative name the program writes lands in the test's own folder.
    process.setWorkingDirectory(m_home->path());
}

void TestCommandLine::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Round trip through two separate processes, so what comes back has passed through the database on
// disk. The first song's score has a comma, doubled quotes, a CR LF and a lone CR inside one
// quoted field, the second has a name made of digits with leading zeros, and the third has no id.
void TestCommandLine::exportAndImportThroughTheSameDatabase() {
    const QByteArray input = "ID,SONG NAME,ARTIST NAME,SCORE\r\n"
                             "s1,夜明け,山田太郎,\"[C]\r\nla, \"\"la\"\"\rx\"\r\n"
                             "s2,0042,,\r\n"
                             ",Third,Old Pine,[G]\r\n"
                             "bad,row";
    writeFile("in.csv", input);
    Run run = verlume({"--import", path("in.csv")});
    // The last row has two fields: the rows before it are applied, and the exit status says
    // that not all were.
    QCOMPARE(run.status, 2);
    // Rows are counted as CSV records with the header as row 1, not as lines of text: the first
    // song spans a line break within its quotes, yet the next song is row 3 and the faulty one row
    // 5.
    QVERIFY2(QString::fromUtf8(run.err).startsWith(QStringLiteral("verlume: 5行目は2列です。")),
             run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("2行目　新規　夜明け - 山田太郎\n3行目　新規　0042 - \n"
                            "4行目　新規　Third - Old Pine\n"
                            "ID,曲名,アーティスト名,楽譜の４列になってません。"));

    // The rows come back in list order (newest on top), byte for byte as written.
    run = verlume({"--export", path("out.csv")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    QFile file(path("out.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Four records have three line endings between them, and the score adds one more, which makes
    // four LF and so five pieces. The lone CR in the score does not split, so a CR turned into LF
    // would show up in the count.
    const QList<QByteArray> rows = file.readAll().split('\n');
    QCOMPARE(rows.size(), 5); // the score holds one CR LF
    QCOMPARE(rows.at(0), QByteArray("ID,SONG NAME,ARTIST NAME,SCORE\r"));
    QVERIFY(rows.at(1).endsWith(",Third,Old Pine,[G]\r"));
    // The song imported without an id was given one of 36 characters. The rest, ",Third,Old
    // Pine,[G]" with its CR, is 20 bytes.
    QCOMPARE(rows.at(1).size(), 36 + 20);
    QCOMPARE(rows.at(2), QByteArray("s2,0042,,\r"));
    QCOMPARE(rows.at(3), QByteArray("s1,夜明け,山田太郎,\"[C]\r"));
    // The file ends with the last row, without a line ending.
    QCOMPARE(rows.at(4), QByteArray("la, \"\"la\"\"\rx\""));
}

// An "@" in the arguments or in err stands for the temporary home, which does not exist yet when
// the table is built; exitStatuses() puts the path in and creates the files named here. In these
// rows 1 stands for a request refused or failed, and 2 for a file that was read but had songs
// missing or unusable.
void TestCommandLine::exitStatuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Verlume " VERLUME_VERSION << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0
                            << "終了ステータス:\n  0  ファイルのすべての行"
                            << "";
    QTest::newRow("unknown option") << QStringList{"--exprot", "x.csv"} << 1 << ""
                                    << "exprot";
    QTest::newRow("missing value") << QStringList{"--import"} << 1 << ""
                                   << "import";
    QTest::newRow("both") << QStringList{"--import", "a", "--export", "b"} << 1 << ""
                          << "どちらか一方だけ";
    QTest::newRow("stray argument") << QStringList{"songs.csv"} << 1 << ""
                                    << "songs.csv";
    QTest::newRow("import of a missing file") << QStringList{"--import", "@/missing.csv"} << 1 << ""
                                              << "@/missing.csv";
    // in.csv is a plain file, so the target's parent is not a folder and the file cannot be
    // created there.
    QTest::newRow("export below a plain file")
        << QStringList{"--export", "@/in.csv/out.csv"} << 1 << ""
        << "@/in.csv/out.csv";
    QTest::newRow("no display, no option") << QStringList{} << 1 << ""
                                           << "ウィンドウにはディスプレイが必要ですが";
    QTest::newRow("import of a header only") << QStringList{"--import", "@/in.csv"} << 2 << ""
                                             << "曲の行がありません";
    // Files that are no CSV are reported file by file on standard output.
    QTest::newRow("import of an empty file")
        << QStringList{"--import", "@/empty.txt"} << 2 << "empty.txt"
        << "ファイルが空です";
    QTest::newRow("import of a stray quote") << QStringList{"--import", "@/quote.csv"} << 2 << ""
                                             << "1行目の二重引用符";
    QTest::newRow("import of a folder without song files")
        << QStringList{"--import", "@/nothing"} << 1 << "0 曲を追加、1 ファイルは読み込んでいません"
        << "読み込める曲のファイルがありません";
    // Reading /dev/zero would not come to an end, so the kind of file has to be checked before its
    // content is read.
    QTest::newRow("import of a device") << QStringList{"--import", "/dev/zero"} << 1 << "/dev/zero"
                                        << "通常のファイルではありません";
    QTest::newRow("export to a folder") << QStringList{"--export", "@"} << 1 << ""
                                        << "通常のファイルではありません";
    QTest::newRow("export to a device") << QStringList{"--export", "/dev/null"} << 1 << ""
                                        << "通常のファイルではありません";
    QTest::newRow("export of an empty collection")
        << QStringList{"--export", "@/empty.csv"} << 0 << ""
        << "";
    // Paper options need --pdf, and a book needs no song.
    QTest::newRow("--songbook without --pdf") << QStringList{"--songbook"} << 1 << ""
                                              << "--pdf <ファイル> と一緒に使います";
    QTest::newRow("--right-hand without --songbook")
        << QStringList{"--pdf", "@/x.pdf", "--playlist", "A", "--right-hand"} << 1 << ""
        << "--right-hand は --songbook と一緒に使います";
    QTest::newRow("--playlist and --playlist-id")
        << QStringList{"--pdf", "@/x.pdf", "--playlist", "A", "--playlist-id", "p"} << 1 << ""
        << "--pdf には --playlist <名前>";
}

// The Japanese texts in the table match only when the environment the test was started in selects
// Japanese, because no language is set through m_environment here.
void TestCommandLine::exitStatuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // These inputs are written for each row, whether it uses them or not. The in.csv has a header
    // and no songs, and quote.csv opens a quote in its first field that is not closed, which is
    // why the message names row 1.
    writeFile("in.csv", "ID");
    writeFile("empty.txt", "");
    QDir(m_home->path()).mkpath(QStringLiteral("nothing"));
    writeFile("quote.csv", "\"ID,SONG NAME,ARTIST NAME,SCORE\r\n,A,x,[C]\r\n");
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("@"), m_home->path());
    // Messages name the full path, so the expected text needs the same replacement as the
    // arguments.
    err.replace(QStringLiteral("@"), m_home->path());

    const Run run = verlume(arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(QString::fromUtf8(run.out).contains(out), run.out.constData());
    // Any text contains the empty string, so the check above accepts everything when out is empty.
    // This one makes an empty column mean that nothing was printed. An empty err column has no
    // such counterpart and leaves standard error unchecked.
    if (out.isEmpty())
        QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).contains(err), run.err.constData());
    // What went wrong with a file or the display is said in one line; wrong options add a
    // pointer to the help.
    if (!err.isEmpty() && !run.err.contains("（verlume --help を見てください）")) {
        QVERIFY2(run.err.startsWith("verlume: ") && run.err.endsWith('\n'), run.err.constData());
        QCOMPARE(run.err.count('\n'), qsizetype(1));
    }
    // Successful exports in the table start from an empty collection, so the file holds the header
    // alone, without a line ending. The second argument is opened as a file, so a row exporting to
    // "-" with status 0 would not fit this check.
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--export") && status == 0) {
        QFile file(arguments.at(1));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("ID,SONG NAME,ARTIST NAME,SCORE"));
    }
}

// Separates two kinds of bad input: a row with too few fields keeps the rows before it and gives
// status 2, while bytes in the wrong encoding reject the whole file with status 1.
void TestCommandLine::faultyImportAppliesNothing() {
    writeFile("good.csv", "ID,SONG NAME,ARTIST NAME,SCORE\r\nk,Kept,,\r\n");
    QCOMPARE(verlume({"--import", path("good.csv")}).status, 0);

    // Shift_JIS after a valid first song: nothing of it is applied.
    writeFile("sjis.csv", "ID,SONG NAME,ARTIST NAME,SCORE\r\nk,Changed,,\r\n,\x82\xb3,,\r\n");
    // The byte 0x82 cannot start a character in UTF-8, so the second song makes the file
    // unreadable as such. The first song reuses the id k: had it been applied before the fault was
    // found, the export below would show Changed instead of Kept.
    const Run run = verlume({"--import", path("sjis.csv")});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("Shift_JIS"), run.err.constData());

    QCOMPARE(verlume({"--export", path("out.csv")}).status, 0);
    QFile file(path("out.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("ID,SONG NAME,ARTIST NAME,SCORE\r\nk,Kept,,"));
}

// An export can be piped; named pipes are neither read from nor replaced.
void TestCommandLine::pipes() {
    // A header of just "ID" is enough for rows of four fields to be read.
    writeFile("in.csv", "ID\r\n,夜明け,,[C]");
    QCOMPARE(verlume({"--import", path("in.csv")}).status, 0);

    Run run = verlume({"--export", "-"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith("ID,SONG NAME,ARTIST NAME,SCORE\r\n") &&
                 run.out.endsWith(",夜明け,,[C]"),
             run.out.constData());
    QCOMPARE(run.err, QByteArray());

    // Standard output on a full disk.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        // Writing to /dev/full fails as on a disk without space. The error must reach the exit
        // status, or a shell redirect would leave a truncated export that looks complete.
        run = verlume({"--export", "-"}, QStringLiteral("/dev/full"));
        QCOMPARE(run.status, 1);
        QVERIFY2(
            QString::fromUtf8(run.err).contains(QStringLiteral("ディスクの空き容量が足りません")),
            run.err.constData());
    }

    // Sheets piped: a whole PDF and nothing else on standard output, and no file called "-".
    run = verlume({"--pdf", "-", "--song", "夜明け"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith("%PDF-") && run.out.trimmed().endsWith("%%EOF"),
             run.out.left(64).constData());
    // The program runs with the temporary home as its working directory, so a "-" taken for a file
    // name would have created the file there.
    QVERIFY(!QFileInfo::exists(path("-")));
    writeFile("piped.pdf", run.out);
    QProcess pdfText;
    // Needs pdftotext on the PATH; without it the test fails rather than being skipped. Finding
    // the title in its output shows that the PDF holds it as text that can be extracted, not
    // merely as shapes.
    pdfText.start(QStringLiteral("pdftotext"), {path("piped.pdf"), QStringLiteral("-")});
    QVERIFY2(pdfText.waitForFinished(60000) && pdfText.exitCode() == 0,
             pdfText.readAllStandardError().constData());
    QVERIFY(QString::fromUtf8(pdfText.readAllStandardOutput()).contains(u"夜明け"));
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        run = verlume({"--pdf", "-", "--song", "夜明け"}, QStringLiteral("/dev/full"));
        QCOMPARE(run.status, 1);
        QVERIFY2(
            QString::fromUtf8(run.err).contains(QStringLiteral("ディスクの空き容量が足りません")),
            run.err.constData());
    }

    // A pipe that nobody writes to: refused at once instead of waiting for ever.
    const QString fifo = path("songs.fifo");
    // Opening a named pipe normally blocks until the other end is opened, and no one does so here.
    // A program that tried would run into the 60 second limit of verlume() and come back with
    // status -1 instead of 1.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList& arguments :
         {QStringList{"--import", fifo}, QStringList{"--export", fifo},
          QStringList{"--pdf", fifo, "--song", "夜明け"}}) {
        run = verlume(arguments);
        QCOMPARE(run.status, 1);
        QVERIFY2(
            QString::fromUtf8(run.err).contains(QStringLiteral("通常のファイルではありません")),
            run.err.constData());
        // An export that writes a new file and renames it over the target would have turned the
        // pipe into a regular file.
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    }
}

// A set written to one ChordPro file: each song in the set's key, its {key} with it.
void TestCommandLine::setAsOneChordProFile() {
    writeFile("in.csv", "ID,SONG NAME,ARTIST NAME,SCORE\r\n"
                        "s1,One,,\"{key: C}\n[C|G/B]\nla\"\r\n"
                        "s2,Two,X,\"{chords: inline}\nTwin[Am]kle\"\r\n");
    // This run also creates the database and its tables, which the direct inserts below depend on.
    QCOMPARE(verlume({"--import", path("in.csv")}).status, 0);
    {
        // The playlist is written straight into the program's database, between two runs, so no
        // other process has it open. The inner block ends the lives of db and query before
        // removeDatabase(), which warns about a connection still in use otherwise.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(path(".local/share/Verlume/Verlume/VRLM.db"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            "INSERT INTO playlists (playlistId, name, itemSort) VALUES ('p', 'Live', 1)"));
        // songKey is a shift in semitones and a higher itemSort comes first. Song s1 at +2 leads:
        // C becomes D and G/B becomes A/C#, with its {key} moved along. Song s2 at -2 follows: Am
        // becomes Gm, and as it has no {key}, none is written.
        QVERIFY(query.exec(
            "INSERT INTO relate_song_to_playlist (songId, playlistId, songKey, itemSort) "
            "VALUES ('s1', 'p', 2, 2), ('s2', 'p', -2, 1)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));

    Run run = verlume({"--export-chordpro", path("set.cho"), "--playlist", "Live"});
    QCOMPARE(run.status, 0);
    QFile file(path("set.cho"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("{title: One}\n{x_verlume_id: s1}\n{comment: Live}\n{key: D}\n"
                            "| [D] [A/C#] |\nla\n{new_song}\n{title: Two}\n{artist: X}\n"
                            "{x_verlume_id: s2}\nTwin[Gm]kle\n"));

    // "-" is standard output, the same bytes.
    file.seek(0);
    const Run piped = verlume({"--export-chordpro", "-", "--playlist", "Live"});
    QCOMPARE(piped.status, 0);
    QCOMPARE(piped.out, file.readAll());

    // An unknown playlist has to be noticed before the target is created, or an empty file would
    // stay behind.
    run = verlume({"--export-chordpro", path("none.cho"), "--playlist", "Gone"});
    QCOMPARE(run.status, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(u"「Gone」"), run.err.constData());
    QVERIFY(!QFile::exists(path("none.cho")));
}

// The header is compared whole and first is the voicing expected at the top; an empty first leaves
// the voicing open. Frets run from the lowest string to the highest, so "x 3 2 0 1 0" leaves the
// low E unplayed and frets A at 3.
void TestCommandLine::chordFingerings_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("err");

    QTest::newRow("open C") << QStringList{"--chord", "C"} << 0 << "# C, Standard (E A D G B E)"
                            << "x 3 2 0 1 0"
                            << "";
    // Chord shapes are relative to the capo: at fret 2 the shape lies two semitones below the
    // sounding chord, so F#m7b5 is fingered as Em7b5.
    QTest::newRow("tuning and capo")
        << QStringList{"--chord", "F#m7b5", "--tuning", "DADGAD", "--capo", "2"} << 0
        << "# F#m7b5, DADGAD (D A D G A D), capo 2: the Em7b5 shape"
        << ""
        << "";
    QTest::newRow("tuning by its name")
        << QStringList{"--chord", "D", "--tuning", "drop-d"} << 0 << "# D, Drop D (D A D G B E)"
        << "0 0 0 2 3 2"
        << "";
    // A valid request without voicings: status 0 and a header line alone. The word "nothing" in
    // that header is what chordFingerings() uses to tell this case from a missing result.
    QTest::newRow("N.C.") << QStringList{"--chord", "N.C."} << 0
                          << "# N.C., Standard (E A D G B E): no chord, nothing to fret"
                          << ""
                          << "";
    // A chord name that cannot be read gives status 2, while wrong values or combinations of
    // options give 1.
    QTest::newRow("unreadable") << QStringList{"--chord", "Xyz"} << 2 << ""
                                << ""
                                << "verlume: not a chord name the diagrams can read: Xyz\n";
    QTest::newRow("unknown tuning") << QStringList{"--chord", "C", "--tuning", "banjo"} << 1 << ""
                                    << ""
                                    << "unknown tuning: banjo";
    QTest::newRow("capo too high") << QStringList{"--chord", "C", "--capo", "12"} << 1 << ""
                                   << ""
                                   << "the capo is a fret from 0 to 11, not 12";
    QTest::newRow("capo no number") << QStringList{"--chord", "C", "--capo", "two"} << 1 << ""
                                    << ""
                                    << "not two";
    QTest::newRow("capo alone") << QStringList{"--capo", "2"} << 1 << ""
                                << ""
                                << "--tuning and --capo go with --chord <name>";
    QTest::newRow("with an export") << QStringList{"--chord", "C", "--export", "x.csv"} << 1 << ""
                                    << ""
                                    << "--chord goes alone";
}

void TestCommandLine::chordFingerings() {
    // The chord lines are written in English.
    m_environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, header);
    QFETCH(QString, first);
    QFETCH(QString, err);
    const Run run = verlume(arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(QString::fromUtf8(run.err).contains(err), run.err.constData());
    // Unlike in exitStatuses(), an empty err column here demands that standard error is empty.
    if (err.isEmpty())
        QCOMPARE(run.err, QByteArray());
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    if (header.isEmpty()) {
        QCOMPARE(run.out, QByteArray());
    } else {
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), header);
    }
    // Every other line is one voicing: a fret or x for each of the six strings.
    for (const QString& line : lines.mid(1)) {
        const QStringList frets = line.split(u' ');
        QCOMPARE(frets.size(), 6);
        for (const QString& fret : frets) {
            // toInt() gives 0 for text that is no number, which would pass as an open string, so
            // its success flag is checked along with the range from 0 to 15.
            bool number = false;
            const int value = fret.toInt(&number);
            QVERIFY2(fret == u"x" || (number && value >= 0 && value <= 15), qPrintable(line));
        }
    }
    if (!first.isEmpty()) {
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.at(1), first);
    }
    // Catches a chord that is accepted but yields the header alone; the loop above would pass
    // without checking a single line.
    if (status == 0 && !header.contains(QStringLiteral("nothing")))
        QVERIFY(lines.size() > 1);
    // Nothing of the song collection is opened for a chord.
    QDirIterator files(m_home->path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        QVERIFY2(!files.next().endsWith(QStringLiteral(".db")), qPrintable(files.filePath()));
}

// A library import killed half way has said which files went in, and those are stored; run
// again, it adds only the rest and names the others as already there.
void TestCommandLine::libraryKilledHalfWayThenAgain() {
    // Enough files that the kill lands while the import is still at work. If it finished first,
    // the check for the missing summary line would fail. Odd numbers go into the subfolder, so the
    // import also has to descend.
    constexpr int files = 1200;
    QVERIFY(QDir(m_home->path()).mkpath("library/sub"));
    for (int i = 0; i < files; ++i)
        writeFile(QStringLiteral("library/%1%2.cho").arg(i % 2 ? "sub/" : "").arg(i),
                  QStringLiteral("{title: Song %1}\n[C]la %1").arg(i).toUtf8());
    writeFile("library/notes.pdf", "%PDF");

    QProcess first;
    prepare(first);
    first.start(QStringLiteral(VERLUME_BINARY), {"--import", path("library")});
    QVERIFY(first.waitForStarted());
    // The first file's lines come before the run ends: killed then, it has said what it stored.
    QVERIFY(first.waitForReadyRead(60000));
    ::kill(pid_t(first.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program gets no chance to flush output or finish a
    // transaction. What is read after this wait is what it had already written.
    QVERIFY(first.waitForFinished(60000));
    const QString told = QString::fromUtf8(first.readAllStandardOutput());
    // Counts the start of each line up to the title, so a last line cut short after that still
    // counts. This is the lower bound for what the second run must find stored.
    const int reported = int(told.count(QStringLiteral("追加　Song ")));
    QVERIFY2(reported > 0, qPrintable(told));
    // Killed before its end: the lines came as the files were stored, not all at the end.
    QVERIFY2(!told.contains(QStringLiteral("曲を追加、")) && reported < files,
             qPrintable(told.right(200)));

    const Run again = verlume({"--import", path("library")});
    QCOMPARE(again.status, 0);
    const QString report = QString::fromUtf8(again.out);
    // Every song said added the first time is there now, not added twice.
    QVERIFY(int(report.count(QStringLiteral("登録済み　Song "))) >= reported);
    QCOMPARE(int(report.count(QStringLiteral("登録済み　Song "))) +
                 int(report.count(QStringLiteral("追加　Song "))),
             files);
    QVERIFY2(report.contains(path("library/notes.pdf") + "\n曲のファイルではありません。\n"),
             qPrintable(report.right(400)));
    // The count as the report's language writes numbers ("1,072").
    QVERIFY2(report.endsWith(QStringLiteral("%1 曲を追加、1 ファイルは読み込んでいません\n")
                                 .arg(QLocale(QLocale::Japanese)
                                          .toString(report.count(QStringLiteral("追加　Song "))))),
             qPrintable(report.right(200)));
    QCOMPARE(again.err, QByteArray());

    // A third run adds nothing at all.
    const Run third = verlume({"--import", path("library")});
    // The PDF in the folder is counted as not imported, yet the status stays 0: a file of another
    // kind met while searching a folder is no failure.
    QCOMPARE(third.status, 0);
    QVERIFY(QString::fromUtf8(third.out).endsWith(
        QStringLiteral("0 曲を追加、1 ファイルは読み込んでいません\n")));
    QCOMPARE(int(QString::fromUtf8(third.out).count(QStringLiteral("登録済み　Song "))), files);
}

// Out as OpenLyrics, one file a song, and into another collection: the same songs.
void TestCommandLine::openLyricsFolderRoundTrip() {
    writeFile("in.csv",
              "ID,SONG NAME,ARTIST NAME,SCORE\r\n"
              "s1,夜明け,Band,\"{chords: inline}\n{comment:Verse 1}\nTwin[C]kle [G7]star\"\r\n"
              "s2,Two,,\"{chords: inline}\n{comment:Chorus}\n[Am]la\"\r\n");
    QCOMPARE(verlume({"--import", path("in.csv")}).status, 0);
    // Kept apart from m_home because replacing m_home further down deletes the first home, and the
    // exported files have to outlive it.
    QTemporaryDir shared;
    // The folder does not exist yet; the export has to create it.
    const QString folder = shared.filePath("xml");
    QCOMPARE(verlume({"--export-openlyrics", folder}).status, 0);
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"Two.xml", "夜明け.xml"}));
    const Run before = verlume({"--export", "-"});

    m_home = std::make_unique<QTemporaryDir>(); // another collection
    const Run in = verlume({"--import", folder});
    QCOMPARE(in.status, 0);
    QVERIFY2(in.out.endsWith("2 曲を追加、0 ファイルは読み込んでいません\n"), in.out.constData());
    const Run after = verlume({"--export", "-"});
    // The ids are the other collection's own; names, artists and markup are the same.
    const auto withoutIds = [](const QByteArray& csv) {
        QStringList rows = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
        for (QString& row : rows)
            row = row.section(u',', 1);
        rows.sort();
        return rows;
    };
    QCOMPARE(withoutIds(after.out), withoutIds(before.out));
}

// A file the importing user may not read is named with its reason and counts in the exit
// status; the others go in. Root reads everything, so as root the import runs as "nobody".
void TestCommandLine::unreadableToTheUserWhoImports() {
    // Built as a list because the program may need setpriv in front of it. The run therefore uses
    // its own QProcess with prepare() instead of verlume(), which starts the binary directly.
    QStringList command = {QStringLiteral(VERLUME_BINARY)};
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running as root without setpriv");
        command =
            QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} + command;
        // Qt's permission flags use one hex digit each for owner, current user, group and others.
        // A QTemporaryDir is open to its owner alone, so the other user could neither enter the
        // home nor create the database in it without this.
        QVERIFY(QFile::setPermissions(m_home->path(), QFileDevice::Permissions(0x7777)));
    }
    QVERIFY(QDir(m_home->path()).mkpath("library"));
    writeFile("library/open.cho", "{title: Open}");
    writeFile("library/locked.cho", "{title: Locked}");
    // Leaves write permission for the owner and no read permission for anyone, so the file is also
    // unreadable to a user who owns it but is not root.
    QVERIFY(QFile::setPermissions(path("library/locked.cho"), QFileDevice::WriteOwner));
    // Set explicitly so that a strict umask does not make these two unreadable as well; the last
    // digit, 5, lets others read and enter. The locked file is left out on purpose.
    for (const QString& readable : {path("library"), path("library/open.cho")})
        QVERIFY(QFile::setPermissions(readable, QFileDevice::Permissions(0x7775)));

    QProcess process;
    prepare(process);
    process.start(command.first(), command.mid(1) + QStringList{"--import", path("library")});
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // setpriv replaces itself with the program, so this is the program's own exit code in both
    // cases.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(out.contains(path("library/locked.cho") +
                          "\nファイルを読み込めませんでした（読み取りが許されていません）。\n"),
             qPrintable(out + err));
    QVERIFY2(out.contains(path("library/open.cho") + "\n追加　Open - \n"), qPrintable(out));
    QVERIFY(out.endsWith(QStringLiteral("1 曲を追加、1 ファイルは読み込んでいません\n")));
}

// The language follows the environment as at any terminal: LC_ALL over LANG, LANGUAGE over both,
// Japanese where it comes first and English otherwise; the help, the import report, the
// messages and the refusal without a display all speak it.
void TestCommandLine::languageOfTheEnvironment_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");

    const QStringList english{"LANG=en_US.UTF-8"};
    const QStringList japanese{"LANG=ja_JP.UTF-8"};
    QTest::newRow("help, English")
        << english << QStringList{"--help"} << 0
        << QStringList{"Usage: verlume [--export <file>", "\nExit status:\n  0  Every row"}
        << QStringList{};
    QTest::newRow("help, Japanese") << japanese << QStringList{"--help"} << 0
                                    << QStringList{"使い方: verlume [--export <ファイル>",
                                                   "\n終了ステータス:\n  0  ファイルのすべての行"}
                                    << QStringList{};
    QTest::newRow("help, French") << QStringList{"LANG=fr_FR.UTF-8"} << QStringList{"--help"} << 0
                                  << QStringList{"Usage: verlume"} << QStringList{};
    QTest::newRow("LC_ALL over LANG")
        << QStringList{"LANG=en_US.UTF-8", "LC_ALL=ja_JP.UTF-8"} << QStringList{"--help"} << 0
        << QStringList{"使い方:"} << QStringList{};
    // LANGUAGE is a list in order of preference. French is skipped, as the French row above shows
    // it has no texts of its own, and English comes before Japanese, so the help is in English
    // although LC_ALL asks for Japanese.
    QTest::newRow("LANGUAGE over LC_ALL")
        << QStringList{"LC_ALL=ja_JP.UTF-8", "LANGUAGE=fr:en:ja"} << QStringList{"--help"} << 0
        << QStringList{"Usage:"} << QStringList{};
    QTest::newRow("import report, English")
        << english << QStringList{"--import", "@/in.csv"} << 2
        << QStringList{"Row 2  added  夜明け - 山田太郎\nA row does not have the four columns ID, "
                       "SONG NAME, ARTIST NAME, SCORE."}
        << QStringList{"verlume: Row 3 has 1 column, not the four columns"};
    QTest::newRow("import report, Japanese")
        << japanese << QStringList{"--import", "@/in.csv"} << 2
        << QStringList{"2行目　新規　夜明け - "
                       "山田太郎\nID,曲名,アーティスト名,楽譜の４列になってません。"}
        << QStringList{"verlume: 3行目は1列です。"};
    // A file named on the command line that does not exist gives status 1 and a message on
    // standard error, but the other file is still imported.
    QTest::newRow("files report, English")
        << english << QStringList{"--import", "@/missing.cho", "@/song.cho"} << 1
        << QStringList{"Added  Morning - \n", "1 song added, 1 file not imported\n"}
        << QStringList{"missing.cho: File not found.\n"};
    QTest::newRow("files report, Japanese")
        << japanese << QStringList{"--import", "@/missing.cho", "@/song.cho"} << 1
        << QStringList{"追加　Morning - \n", "1 曲を追加、1 ファイルは読み込んでいません\n"}
        << QStringList{"missing.cho: ファイルが見つかりません。\n"};
    QTest::newRow("wrong options, English")
        << english << QStringList{"--import", "a.csv", "--export", "b.csv"} << 1 << QStringList{}
        << QStringList{
               "verlume: give either --export or --import, not both\n(see verlume --help)\n"};
    QTest::newRow("wrong options, Japanese")
        << japanese << QStringList{"--import", "a.csv", "--export", "b.csv"} << 1 << QStringList{}
        << QStringList{"verlume: --export と --import はどちらか一方だけ指定してください\n"
                       "（verlume --help を見てください）\n"};
    // The C library's reason, in the program's words and language.
    QTest::newRow("system error, English")
        << english << QStringList{"--export", "@/no-folder/out.csv"} << 1 << QStringList{}
        << QStringList{"(no such file or folder)\n"};
    QTest::newRow("system error, Japanese")
        << japanese << QStringList{"--export", "@/no-folder/out.csv"} << 1 << QStringList{}
        << QStringList{"（ファイルまたはフォルダがありません）\n"};
    QTest::newRow("no display, English") << english << QStringList{} << 1 << QStringList{}
                                         << QStringList{"verlume: the window needs a display"};
    QTest::newRow("no display, Japanese")
        << japanese << QStringList{} << 1 << QStringList{}
        << QStringList{"verlume: ウィンドウにはディスプレイが必要ですが"};
}

void TestCommandLine::languageOfTheEnvironment() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    // The null strings make prepare() remove all four variables, so the developer's own locale
    // cannot decide the result. This has to come before the row's settings, which replace the null
    // entries in the hash.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        m_environment.insert(QString::fromLatin1(name), QString());
    for (const QString& setting : environment)
        m_environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    // Row 2 is complete and row 3 has a single field, so one file produces both the report of an
    // added song and the complaint about a row, with status 2.
    writeFile("in.csv", "ID\r\n,夜明け,山田太郎,[C]\r\nbad");
    writeFile("song.cho", "{title: Morning}\n[C]la\n");
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("@"), m_home->path());

    const Run run = verlume(arguments);
    QCOMPARE(run.status, status);
    const QString shownOut = QString::fromUtf8(run.out);
    const QString shownErr = QString::fromUtf8(run.err);
    for (const QString& text : out)
        QVERIFY2(shownOut.contains(text), qPrintable(shownOut));
    for (const QString& text : err)
        QVERIFY2(shownErr.contains(text), qPrintable(shownErr));
}

// Creates a QCoreApplication without a GUI, so the test itself needs no display either. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
