// Our ChordPro as other programs read it: a peer parser (ChordSheetJS, run by Node.js) must find
// every chord of every song we write, in order, and chordii must warn about nothing but the
// directives we write that it does not know (and the chords missing from its own diagram table).
// A hand-written library in the styles people use goes in through our readers, and every chord
// keeps its place in its line.

#include "generated_collection.h"
#include "util/chord_source_util.h"
#include "util/chordpro.h"
#include "util/chords_over_words.h"
#include "util/sheet_markup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The chords our markup shows, in order, as the writer spells them at the shift.
QStringList chordsOf(const QString& source, int keyShift, ChordSpelling spelling) {
    spelling = ChordSourceUtil::songSpelling(source, keyShift, spelling);
    QStringList chords;
    auto add = [&](QStringView name) {
        const QString trimmed = name.trimmed().toString();
        if (!trimmed.isEmpty())
            chords << ChordSourceUtil::convertKey(trimmed, keyShift, spelling);
    };
    for (const SheetMarkup::Page& page : SheetMarkup::pages(source)) {
        for (const SheetMarkup::Line& line : page) {
            if (line.kind == SheetMarkup::Line::Kind::Chords) {
                for (const SheetMarkup::Group& group : line.groups) {
                    for (const QStringView part : group.inner.tokenize(u'|'))
                        add(part);
                }
            } else if (line.kind == SheetMarkup::Line::Kind::Lyrics) {
                for (const SheetMarkup::Group& group : line.groups) {
                    if (!group.inner.startsWith(u'*'))
                        add(group.inner);
                }
            }
        }
    }
    return chords;
}

// The songs of a hand-written file, read as the import reads it.
QList<ChordPro::Song> importFile(const QString& path) {
    const QString text = fileText(path);
    const QString base = QFileInfo(path).completeBaseName();
    if (ChordPro::isChordProSuffix(QFileInfo(path).suffix()))
        return ChordPro::read(text, base).songs;
    return {ChordPro::Song{.songName = base, .source = ChordsOverWords::toMarkup(text)}};
}

} // namespace

class TestChordProPeers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void chordsKeepTheirPlaces_data();
    void chordsKeepTheirPlaces();
    void libraryRoundTrip();
    void peerReadsEveryChord();
    void chordiiKnowsAllButOurDirectives();

private:
    // File name → [chord, words after it, annotation] for every chord the peer parser finds.
    QJsonObject peerRead(const QString& folder);
    // Our exports of the hand-written library, the generated collection and a set in its keys,
    // with the chords each must hold.
    void writeExports(const QString& folder, QHash<QString, QStringList>& expected);

    QString m_node;
    QString m_library;
};

void TestChordProPeers::initTestCase() {
    m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!m_node.isEmpty(), "Node.js runs the peer parser");
    QVERIFY2(QFile::exists(QStringLiteral(VERLUME_PEER_MODULES "/chordsheetjs/package.json")),
             "the peer parser is installed by the test's fixture");
    m_library = QStringLiteral(VERLUME_TEST_DATA "/library");
    QVERIFY(QDir(m_library).exists());
}

void TestChordProPeers::chordsKeepTheirPlaces_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");

    // A line of the imported markup that must be there as it is: every chord over the character
    // it stood over in the file.
    QTest::newRow("mid-word chords") << "when_the_saints.cho"
                                     << "Oh when the saints go [F]march[F7]ing [Bb]in";
    QTest::newRow("a chord after the words")
        << "when_the_saints.cho"
        << "Oh Lord I want to [F]be in that [Dm]num[Gm7]ber[C7]";
    QTest::newRow("an annotation beside chords alone") << "when_the_saints.cho"
                                                       << "{comment:Riff}\n[F][C7][F]";
    QTest::newRow("Japanese") << "sakura.cho"
                              << "かすみか[F]雲か [E]匂いぞ[Am]出ずる[E7]";
    QTest::newRow("song information kept") << "sakura.cho"
                                           << "{subtitle: 日本古謡}\n{key: Am}";
    QTest::newRow("a grid, a cell a bar") << "blues_in_a.cho"
                                          << "[A7][D7][A7][A7]";
    QTest::newRow("a tab block with its label")
        << "blues_in_a.cho"
        << "{comment:Turnaround}\n{start_of_tab}\ne|-----5-----4";
    QTest::newRow("a key change") << "blues_in_a.cho"
                                  << "{key: Bb}\nNow the [Bb7]last verse";
    QTest::newRow("chords over words by column")
        << "morning_light.txt"
        << "[C]Walking down the [G/B]empty [Am]street\n[F]Before the dawn I [C]hear [G]your name";
    QTest::newRow("a chord after the words in chords over words")
        << "morning_light.txt"
        << "[F]Hold on, [G]morning [C]light  [Am]\n[Dm7]Carry me [G7]home [C]tonight";
    QTest::newRow("a tab in chords over words")
        << "morning_light.txt"
        << "{start_of_tab}\ne|---0---0---0---|\nB|---1---3---1---|\n{end_of_tab}";
    QTest::newRow("chords over Japanese, two columns a character") << "yoake.txt"
                                                                   << "[C]夜空に [G]光る [Am]星を";
    QTest::newRow("transpose and a page break kept") << "long_road.chopro"
                                                     << "{transpose: 2}\n{meta: arranger Ann}";
}

void TestChordProPeers::chordsKeepTheirPlaces() {
    QFETCH(QString, file);
    QFETCH(QString, line);
    const QList<ChordPro::Song> songs = importFile(m_library + u'/' + file);
    QCOMPARE(songs.size(), 1);
    QVERIFY2(songs.first().source.contains(line), qPrintable(songs.first().source));
}

// In, out and in again: the same markup, for every file of the library.
void TestChordProPeers::libraryRoundTrip() {
    const QStringList files = QDir(m_library).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 6);
    for (const QString& file : files) {
        for (const ChordPro::Song& song : importFile(m_library + u'/' + file)) {
            const ChordPro::ReadResult back = ChordPro::read(
                ChordPro::write(song.songName, song.artistName, song.source), QString());
            QCOMPARE(back.songs.size(), 1);
            QCOMPARE(back.songs.first().songName, song.songName);
            QCOMPARE(back.songs.first().artistName, song.artistName);
            QCOMPARE(back.songs.first().source, song.source);
        }
    }
}

QJsonObject TestChordProPeers::peerRead(const QString& folder) {
    QProcess node;
    node.start(m_node, {QStringLiteral(VERLUME_TEST_DATA "/../peer_chords.mjs"), folder,
                        QStringLiteral(VERLUME_PEER_MODULES)});
    if (!node.waitForFinished(120000) || node.exitCode() != 0) {
        qWarning() << node.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

void TestChordProPeers::writeExports(const QString& folder, QHash<QString, QStringList>& expected) {
    int n = 0;
    auto write = [&](const QString& text, const QStringList& chords) {
        const QString name = QStringLiteral("%1.cho").arg(n++, 4, 10, QLatin1Char('0'));
        writeText(folder + u'/' + name, text);
        expected.insert(name, chords);
    };
    for (const QString& file : QDir(m_library).entryList(QDir::Files, QDir::Name)) {
        for (const ChordPro::Song& song : importFile(m_library + u'/' + file)) {
            write(ChordPro::write(song.songName, song.artistName, song.source, 0,
                                  ChordSpelling::Sharps, QStringLiteral("id")),
                  chordsOf(song.source, 0, ChordSpelling::Sharps));
            write(ChordPro::write(song.songName, song.artistName, song.source, 3,
                                  ChordSpelling::Auto),
                  chordsOf(song.source, 3, ChordSpelling::Auto));
        }
    }
    QList<ChordPro::SetEntry> set;
    QStringList setChords;
    int shift = -3;
    for (const GeneratedCollection::Song& song : GeneratedCollection::make(2000, 20261216)) {
        write(ChordPro::write(song.songName, song.artistName, song.source),
              chordsOf(song.source, 0, ChordSpelling::Sharps));
        if (set.size() < 12) {
            set.append({song.songName, song.artistName, song.source, shift, QStringLiteral("x")});
            setChords << chordsOf(song.source, shift, ChordSpelling::Flats);
            ++shift;
        }
    }
    write(ChordPro::writeSet(QStringLiteral("Set"), set, ChordSpelling::Flats), setChords);
}

// Every chord of every song we write is a chord to the peer, in order, none more.
void TestChordProPeers::peerReadsEveryChord() {
    QTemporaryDir folder;
    QHash<QString, QStringList> expected;
    writeExports(folder.path(), expected);
    const QJsonObject read = peerRead(folder.path());
    QCOMPARE(read.size(), expected.size());
    qsizetype chords = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QStringList found;
        for (const QJsonValue& item : read.value(it.key()).toArray()) {
            const QString chord = item.toArray().at(0).toString().trimmed();
            if (!chord.isEmpty())
                found << chord;
        }
        QCOMPARE(found, it.value());
        chords += found.size();
    }
    // The collection holds what it claims: many chords of many kinds.
    QVERIFY2(chords > 50000, qPrintable(QString::number(chords)));

    // For the hand-written ChordPro files, the peer finds in our export the chords it finds in
    // the file itself, with the same words after each where the file has words.
    QTemporaryDir originals;
    QTemporaryDir exports;
    for (const QString& file : QDir(m_library).entryList({QStringLiteral("*.cho")}, QDir::Files)) {
        if (fileText(m_library + u'/' + file).contains(u"grid"))
            continue; // the peer shows grids as text
        QVERIFY(QFile::copy(m_library + u'/' + file, originals.filePath(file)));
        const ChordPro::Song song = importFile(m_library + u'/' + file).first();
        writeText(exports.filePath(file),
                  ChordPro::write(song.songName, song.artistName, song.source));
    }
    const QJsonObject before = peerRead(originals.path());
    const QJsonObject after = peerRead(exports.path());
    QCOMPARE(before.keys(), after.keys());
    QVERIFY(before.size() >= 2);
    for (const QString& file : before.keys()) {
        auto withWords = [](const QJsonArray& items) {
            QStringList pairs;
            for (const QJsonValue& item : items) {
                const QJsonArray pair = item.toArray();
                if (!pair.at(0).toString().isEmpty())
                    pairs << pair.at(0).toString() + u'>' + pair.at(1).toString().trimmed();
            }
            return pairs;
        };
        QCOMPARE(withWords(after.value(file).toArray()), withWords(before.value(file).toArray()));
    }
}

// chordii predates many of the format's directives and knows only the chords of its own diagram
// table; beyond those, it has nothing to say about our files.
void TestChordProPeers::chordiiKnowsAllButOurDirectives() {
    const QString chordii = QStandardPaths::findExecutable(QStringLiteral("chordii"));
    QVERIFY2(!chordii.isEmpty(), "chordii is installed by the test command");
    QTemporaryDir folder;
    QHash<QString, QStringList> expected;
    writeExports(folder.path(), expected);
    const QSet<QString> ours = {
        QStringLiteral("artist"),       QStringLiteral("key"),
        QStringLiteral("capo"),         QStringLiteral("tempo"),
        QStringLiteral("time"),         QStringLiteral("duration"),
        QStringLiteral("album"),        QStringLiteral("year"),
        QStringLiteral("composer"),     QStringLiteral("lyricist"),
        QStringLiteral("meta"),         QStringLiteral("transpose"),
        QStringLiteral("x_verlume_id"), QStringLiteral("x_verlume_text"),
    };
    static const QRegularExpression directive(
        QStringLiteral("^WARNING: Invalid Directive : \\[(.*)\\]$"));
    static const QRegularExpression undefinedChord(
        QStringLiteral("^WARNING: chord '.*' has never been defined$"));
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.cho")});
    QVERIFY(files.size() > 2000);
    QStringList paths;
    for (const QString& file : files)
        paths << folder.filePath(file);
    QProcess run;
    run.start(chordii, QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null")} + paths);
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitCode(), 0);
    int warnings = 0;
    const QStringList lines = QString::fromLocal8Bit(run.readAllStandardError()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (!line.startsWith(QStringLiteral("WARNING")))
            continue;
        ++warnings;
        if (undefinedChord.match(line).hasMatch())
            continue;
        const QRegularExpressionMatch match = directive.match(line);
        QVERIFY2(match.hasMatch() && ours.contains(match.captured(1)),
                 qPrintable(line + u' ' + lines.value(i + 1)));
    }
    // It did read the files: every export names its artist or its id.
    QVERIFY(warnings > 2000);
}

QTEST_GUILESS_MAIN(TestChordProPeers)
#include "tst_chordpro_peers.moc"
