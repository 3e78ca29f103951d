#include "share/share_address.h"
#include "share/share_server.h"
#include "share/shared_page.h"
#include "util/capo_shapes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

#include <QHostInfo>

#include <sys/resource.h>

#include <cmath>
#include <memory>

namespace {

// A browser's side of the WebSocket: everything received, and whether the server closed it.
struct Follower {
    QWebSocket socket;
    // In order of arrival. Text that is not a JSON object is kept as an empty object, so it still
    // counts as a message.
    QList<QJsonObject> messages;
    // Once set it stays set, so a test may look at it long after the disconnect.
    bool closed = false;

    // A browser sends the site of its page as `origin`; other clients send none.
    explicit Follower(quint16 port, const QString& path = QStringLiteral("/ws"),
                      const QString& origin = {})
        : socket(origin) {
        // Connected before open() so that nothing is missed. Both handlers hold `this`, so a
        // Follower has to stay at its address; the QWebSocket member already keeps it from being
        // copied or moved.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        // Only starts the connection. Nothing can be sent until waitOpen() has returned true.
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
    }
    // Runs the event loop while it waits, and gives false if the handshake has not finished after
    // five seconds.
    bool waitOpen() {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }
    // Needs an open socket. The answer is not ready on return: it arrives later in `messages`, or
    // shows as `closed`.
    void hello(const QString& code, int shift = 0) {
        socket.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"type", "hello"}, {"code", code}, {"shift", shift}})
                .toJson(QJsonDocument::Compact)));
    }
    // Empty both when nothing has come and when the last message has no type.
    QString lastType() const {
        return messages.isEmpty() ? QString() : messages.last().value("type").toString();
    }
    // Searches from the newest message back, so another kind of message after the page does not
    // hide it. Without a page the result is an empty object, whose fields read as 0 or empty text.
    QJsonObject lastPage() const {
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            if (it->value("type").toString() == QLatin1String("page"))
                return *it;
        }
        return {};
    }
    // A running total that includes repeats of the same page, so a test can tell a page sent again
    // from one that was not sent.
    int pagesReceived() const {
        return int(std::count_if(messages.cbegin(), messages.cend(), [](const QJsonObject& m) {
            return m.value("type").toString() == QLatin1String("page");
        }));
    }
};

// A page with a comment, a chord table with a blank cell, and a text line.
SharedPage samplePage(int index = 0) {
    SharedPage page;
    page.songName = QStringLiteral("さくら");
    page.artistName = QStringLiteral("The Band");
    // The leader's shift is only reported: the chords below are already in that key. A follower
    // with shift 0 therefore sees D, not E.
    page.keyShift = 2;
    page.pageIndex = index;
    page.pageCount = 3;
    // Only the last of the three pages, index 2, names the next song.
    page.nextSongName = index == 2 ? QStringLiteral("Next One") : QString();
    // The tests reach these rows by position: 0 is the comment, 1 the chords, 2 the text. The text
    // carries the index, so it differs from page to page.
    page.page.rows = {
        {ChordSheetRow::Kind::Comment, QStringLiteral("Intro"), {}, 10},
        ChordSourceUtil::chordTable({{"D", "", "A/C#", ""}, {"Bm7", "", "", ""}}, 12),
        ChordSourceUtil::textTeble(QStringLiteral("C D で歌う %1").arg(index), 12),
    };
    return page;
}

QString otherCode(const QString& code, int step = 1) {
    QString wrong = code;
    const qsizetype last = code.size() - 1;
    wrong[last] = QChar(u'0' + (code[last].digitValue() + step) % 10);
    return wrong;
}

QByteArray helloText(const QString& code, int shift = 0) {
    return QJsonDocument(QJsonObject{{"type", "hello"}, {"code", code}, {"shift", shift}})
        .toJson(QJsonDocument::Compact);
}

// A client on plain TCP from a chosen loopback address, doing what no browser would: a head
// that never ends, unmasked frames, pings before the code, never reading what it is sent.
struct RawClient {
    QTcpSocket socket;
    QByteArray received;
    bool reading = true;

    explicit RawClient(quint16 port, const QString& from = {}) {
        if (!from.isEmpty() && !socket.bind(QHostAddress(from)))
            qWarning() << "cannot bind" << from << socket.errorString();
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            if (reading)
                received += socket.readAll();
        });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }
    bool waitConnected() {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    void stopReading() {
        reading = false;
        // Qt takes no more from the network than this, so the server's writes back up.
        socket.setReadBufferSize(1);
    }
    void startReading() {
        reading = true;
        socket.setReadBufferSize(0);
        received += socket.readAll();
    }
    void upgrade(const QByteArray& host = "127.0.0.1", const QByteArray& origin = {}) {
        QByteArray head = "GET /ws HTTP/1.1\r\nHost: " + host +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n";
        if (!origin.isEmpty())
            head += "Origin: " + origin + "\r\n";
        socket.write(head + "\r\n");
    }
    // The status of the answer to the request, once its head has come; 0 before.
    int status() const {
        if (!received.contains("\r\n\r\n") || !received.startsWith("HTTP/1.1 "))
            return 0;
        return received.mid(9, 3).toInt();
    }
    bool waitUpgraded() {
        return QTest::qWaitFor([this] { return status() != 0; }, 5000) && status() == 101;
    }
    void sendFrame(int opcode, const QByteArray& payload, bool masked = true) {
        QByteArray frame;
        frame.append(char(0x80 | opcode));
        const char maskBit = masked ? char(0x80) : char(0);
        if (payload.size() < 126) {
            frame.append(char(maskBit | payload.size()));
        } else {
            frame.append(char(maskBit | 126));
            frame.append(char(payload.size() >> 8));
            frame.append(char(payload.size() & 0xff));
        }
        const QByteArray mask("\x12\x34\x56\x78", 4);
        if (masked)
            frame.append(mask);
        for (qsizetype i = 0; i < payload.size(); ++i)
            frame.append(masked ? char(payload[i] ^ mask[i % 4]) : payload[i]);
        socket.write(frame);
    }
    void sendText(const QByteArray& text, bool masked = true) { sendFrame(1, text, masked); }
    // The server's frames after the upgrade's head: (opcode, payload).
    QList<std::pair<int, QByteArray>> frames() const {
        QList<std::pair<int, QByteArray>> all;
        qsizetype at = received.indexOf("\r\n\r\n");
        if (at < 0)
            return all;
        at += 4;
        while (at + 2 <= received.size()) {
            const int opcode = uchar(received[at]) & 0x0f;
            qint64 length = uchar(received[at + 1]) & 0x7f;
            qsizetype header = 2;
            if (length == 126) {
                if (at + 4 > received.size())
                    break;
                length = (uchar(received[at + 2]) << 8) | uchar(received[at + 3]);
                header = 4;
            } else if (length == 127) {
                if (at + 10 > received.size())
                    break;
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = (length << 8) | uchar(received[at + 2 + i]);
                header = 10;
            }
            if (at + header + length > received.size())
                break;
            all.append({opcode, received.mid(at + header, length)});
            at += header + length;
        }
        return all;
    }
    QStringList types() const {
        QStringList found;
        for (const auto& [opcode, payload] : frames()) {
            if (opcode == 1)
                found.append(QJsonDocument::fromJson(payload).object().value("type").toString());
        }
        return found;
    }
    QList<QJsonObject> pages() const {
        QList<QJsonObject> found;
        for (const auto& [opcode, payload] : frames()) {
            const QJsonObject message = QJsonDocument::fromJson(payload).object();
            if (opcode == 1 && message.value("type").toString() == QLatin1String("page"))
                found.append(message);
        }
        return found;
    }
    // The code of the server's close frame; 0 while there is none.
    int closeCode() const {
        for (const auto& [opcode, payload] : frames()) {
            if (opcode == 8 && payload.size() >= 2)
                return (uchar(payload[0]) << 8) | uchar(payload[1]);
        }
        return 0;
    }
};

// Limits with deadlines short enough for a test to see them pass.
ShareServer::Limits quickLimits() {
    ShareServer::Limits limits;
    limits.requestTimeoutMs = 300;
    limits.helloTimeoutMs = 300;
    limits.stalledMs = 500;
    return limits;
}

// A page of about `kilobytes` KB of text: enough pages of it fill any socket's buffers.
SharedPage bigPage(int index, int kilobytes) {
    SharedPage page = samplePage(index % 3);
    page.songName = QStringLiteral("turn %1").arg(index);
    for (int i = 0; i < kilobytes; ++i)
        page.page.rows.append(ChordSourceUtil::textTeble(QString(1000, QChar(u'a' + i % 26)), 12));
    return page;
}

// Page `index` of `source` as the leader's viewer lays it out, `keyShift` higher with a capo at
// `capo` (negative: the song's own), and what the leader sends with it.
SharedPage leaderPage(const QString& source, int keyShift, int capo, int index = 0,
                      ChordSpelling spelling = ChordSpelling::Auto) {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(source, pages, 600, keyShift, 16, spelling, capo);
    return sharedSongPage(source, pages, index, keyShift,
                          capo < 0 ? CapoShapes::songCapo(source) : capo, spelling);
}

// Every chord a follower's page shows, row by row: the slots of chord cells and the chords
// over lyrics (notes in the chord line included), empty slots left out.
QStringList shownChords(const QJsonObject& message) {
    QStringList chords;
    for (const QJsonValue& row : message["rows"].toArray()) {
        for (const QJsonValue& cell : row["cells"].toArray()) {
            for (const QJsonValue& slot : cell.toArray()) {
                if (!slot.toString().isEmpty())
                    chords.append(slot.toString());
            }
        }
        for (const QJsonValue& chord : row["ch"].toArray())
            chords.append(chord[1].toString());
    }
    return chords;
}

QStringList infoLines(const QJsonObject& message) {
    QStringList lines;
    for (const QJsonValue& row : message["rows"].toArray()) {
        if (row["k"].toString() == QLatin1String("i"))
            lines.append(row["t"].toString());
    }
    return lines;
}

QJsonObject followerMessage(const SharedPage& page, const FollowerView& view) {
    return QJsonDocument::fromJson(sharedPageMessage(page, view)).object();
}

// A song in Eb as it sounds, with a key change to E in the middle.
const QString ebSong = QStringLiteral("{key: Eb}\n[Eb|Ab||][Bb7/D]\nWords\n{key: "
                                      "E}\n[E][A][B7/F#]\nHigher\n[nextpage]\n[E][C#m]\nEnd");

} // namespace

class TstShareServer : public QObject {
    Q_OBJECT

private slots:
    void pageMessageShiftsOnlyChords_data();
    void pageMessageShiftsOnlyChords();
    void newRowsInTheFollowersKey_data();
    void newRowsInTheFollowersKey();
    void followerViewFromItsMessages_data();
    void followerViewFromItsMessages();
    void ownCapoPlaysOtherShapes_data();
    void ownCapoPlaysOtherShapes();
    void notationCountsFromTheShapesKey_data();
    void notationCountsFromTheShapesKey();
    void leaderSendsWhatNotationNeeds();
    void diagramsOnRequest();
    void viewMessagesOverTheSocket();
    void codesMatch_data();
    void codesMatch();
    void httpAnswers_data();
    void httpAnswers();
    void followerRefusals_data();
    void followerRefusals();
    void pushesEveryChangeInEachFollowersShift();
    void stopTellsFollowersAndClosesThePort();
    void takenPortMovesToTheNextFree();
    void originByName_data();
    void originByName();
    void httpFloods_data();
    void httpFloods();
    void socketAbuse_data();
    void socketAbuse();
    void slowFollowerJumpsToTheNewestPage();
    void followerThatNeverReadsIsDropped();
    void acknowledgingFollowerHasOnePageOnItsWay();
    void pageLargerThanTheQueueIsSentWhole();
    void waitingSocketsNeverKeepAFollowerOut();
    void wrongCodesFromManyAddresses();
    void descriptorFlood();
    void addressesAndQrCode();

private:
    // Sends the HTTP requests of all tests here. Its replies belong to the caller, so the tests
    // hold them in a unique_ptr.
    QNetworkAccessManager m_network;
};

void TstShareServer::pageMessageShiftsOnlyChords_data() {
    QTest::addColumn<int>("followerShift");
    QTest::addColumn<QStringList>("firstCell");
    QTest::addColumn<int>("shownShift");

    QTest::newRow("own shift 0") << 0 << QStringList{"D", "", "A/C#", ""} << 0;
    QTest::newRow("+2 moves root and bass") << 2 << QStringList{"E", "", "B/D#", ""} << 2;
    // In semitones above C, D is 2, and 2 - 3 = -1 wraps to 11, which is B. In the slash chord A
    // (9) becomes F# (6) and C# (1) becomes A# (10).
    QTest::newRow("-3 wraps below C") << -3 << QStringList{"B", "", "F#/A#", ""} << -3;
    // The 12 is cut to 7 before the chords move: D (2) + 7 = 9 is A, A (9) + 7 = 16 wraps to 4, E,
    // and C# (1) + 7 = 8 is G#. A full 12 would have given D again.
    QTest::newRow("beyond +7 is held at +7") << 12 << QStringList{"A", "", "E/G#", ""} << 7;
}

void TstShareServer::pageMessageShiftsOnlyChords() {
    QFETCH(int, followerShift);
    QFETCH(QStringList, firstCell);
    QFETCH(int, shownShift);

    const QJsonObject message =
        QJsonDocument::fromJson(sharedPageMessage(samplePage(2), {.shift = followerShift}))
            .object();
    QCOMPARE(message["type"].toString(), "page");
    QCOMPARE(message["song"].toString(), "さくら");
    QCOMPARE(message["artist"].toString(), "The Band");
    QCOMPARE(message["shift"].toInt(), 2);
    QCOMPARE(message["own"].toInt(), shownShift);
    QCOMPARE(message["page"].toInt(), 3);
    QCOMPARE(message["pages"].toInt(), 3);
    QCOMPARE(message["next"].toString(), "Next One");

    const QJsonArray rows = message["rows"].toArray();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toObject()["k"].toString(), "c");
    QCOMPARE(rows[0].toObject()["t"].toString(), "Intro");
    const QJsonArray cells = rows[1].toObject()["cells"].toArray();
    QCOMPARE(rows[1].toObject()["k"].toString(), "h");
    // Two chord cells, then blanks up to the table's minimum width.
    QCOMPARE(cells.size(), ChordSourceUtil::minimumColumns);
    QStringList first;
    for (const QJsonValue& slot : cells[0].toArray())
        first.append(slot.toString());
    QCOMPARE(first, firstCell);
    QVERIFY(cells[2].isNull());
    // A text line that looks like chords stays as typed.
    QCOMPARE(rows[2].toObject()["k"].toString(), "t");
    QCOMPARE(rows[2].toObject()["t"].toString(), "C D で歌う 2");
}

// Lyric chords and the information line's key move with the follower's own shift, spelled as
// the leader spells; a note in the chord line and the words never move.
void TstShareServer::newRowsInTheFollowersKey_data() {
    QTest::addColumn<int>("spelling");
    QTest::addColumn<int>("followerShift");
    QTest::addColumn<QString>("chord");
    QTest::addColumn<QString>("info");

    const int sharps = int(ChordSpelling::Sharps);
    const int flats = int(ChordSpelling::Flats);
    const int automatic = int(ChordSpelling::Auto);
    QTest::newRow("own key 0") << sharps << 0 << "C"
                               << "Key G";
    QTest::newRow("sharps +3") << sharps << 3 << "D#"
                               << "Key A#";
    QTest::newRow("flats +3") << flats << 3 << "Eb"
                              << "Key Bb";
    // Auto: the song opens on C; +3 lands in Eb (flats), +2 in D (sharps).
    QTest::newRow("auto into a flat key") << automatic << 3 << "Eb"
                                          << "Key Bb";
    QTest::newRow("auto into a sharp key") << automatic << 2 << "D"
                                           << "Key A";
}

void TstShareServer::newRowsInTheFollowersKey() {
    QFETCH(int, spelling);
    QFETCH(int, followerShift);
    QFETCH(QString, chord);
    QFETCH(QString, info);

    SharedPage page = samplePage();
    page.spelling = ChordSpelling(spelling);
    page.keyChord = QStringLiteral("C");
    ChordSheetRow lyric;
    lyric.kind = ChordSheetRow::Kind::LyricLine;
    lyric.text = QStringLiteral("Twinkle star");
    lyric.chords = {{4, QStringLiteral("C"), false}, {8, QStringLiteral("Riff"), true}};
    ChordSheetRow songInfo;
    songInfo.kind = ChordSheetRow::Kind::SongInfo;
    songInfo.info = {{QStringLiteral("key"), QStringLiteral("G")}};
    page.page.rows = {songInfo, lyric};

    const QJsonArray rows =
        QJsonDocument::fromJson(sharedPageMessage(page, {.shift = followerShift}))
            .object()["rows"]
            .toArray();
    QCOMPARE(rows[0]["k"].toString(), "i");
    QVERIFY2(rows[0]["t"].toString().startsWith(info), qPrintable(rows[0]["t"].toString()));
    QCOMPARE(rows[1]["k"].toString(), "l");
    QCOMPARE(rows[1]["t"].toString(), "Twinkle star");
    QCOMPARE(rows[1]["ch"][0].toArray(), (QJsonArray{4, chord, 0}));
    QCOMPARE(rows[1]["ch"][1].toArray(), (QJsonArray{8, "Riff", 1}));
}

void TstShareServer::followerViewFromItsMessages_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("capo");
    QTest::addColumn<int>("notation");
    QTest::addColumn<bool>("diagrams");

    // What the follower had before each message: +1, capo 2, Roman numerals, diagrams.
    const int roman = int(ChordNotation::Notation::Roman);
    QTest::newRow("nothing asked keeps everything") << QByteArray("{}") << 1 << 2 << roman << true;
    QTest::newRow("every part")
        << QByteArray(R"({"shift":-3,"capo":5,"notation":"nashville","diagrams":false})") << -3 << 5
        << int(ChordNotation::Notation::Nashville) << false;
    QTest::newRow("null capo is the leader's")
        << QByteArray(R"({"capo":null})") << 1 << -1 << roman << true;
    QTest::newRow("capo and shift held in range")
        << QByteArray(R"({"capo":40,"shift":-30})") << -7 << 11 << roman << true;
    QTest::newRow("negative capo is the leader's")
        << QByteArray(R"({"capo":-9})") << 1 << -1 << roman << true;
    QTest::newRow("unknown forms change nothing")
        << QByteArray(R"({"shift":"2","capo":2.5,"notation":"klingon","diagrams":1})") << 1 << 2
        << roman << true;
    QTest::newRow("each notation by name") << QByteArray(R"({"notation":"solfege"})") << 1 << 2
                                           << int(ChordNotation::Notation::Solfege) << true;
}

void TstShareServer::followerViewFromItsMessages() {
    QFETCH(QByteArray, message);
    QFETCH(int, shift);
    QFETCH(int, capo);
    QFETCH(int, notation);
    QFETCH(bool, diagrams);

    const FollowerView before{1, 2, ChordNotation::Notation::Roman, true};
    const FollowerView view = FollowerView::read(QJsonDocument::fromJson(message).object(), before);
    QCOMPARE(view.shift, shift);
    QCOMPARE(view.capo, capo);
    QCOMPARE(int(view.notation), notation);
    QCOMPARE(view.diagrams, diagrams);
    // Views that differ never share a message.
    QCOMPARE(view.id() == before.id(), view == before);
}

// The leader plays the song in Eb with a capo; each follower may play it with another capo, or
// in another key, and sees the shapes of that capo and the information line saying so.
void TstShareServer::ownCapoPlaysOtherShapes_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("leaderCapo");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("capo");
    QTest::addColumn<QStringList>("chords");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<int>("shownCapo");

    const QString eb = ebSong;
    QTest::newRow("the leader's capo 3: shapes in C")
        << eb << 3 << 0 << -1 << QStringList{"C", "F", "G7/B", "C#", "F#", "G#7/D#"}
        << QStringList{"Key Eb · Capo 3: shapes in C", "Key E (shapes in C#)"} << 3;
    QTest::newRow("own capo 1: shapes in D")
        << eb << 3 << 0 << 1 << QStringList{"D", "G", "A7/C#", "Eb", "Ab", "Bb7/F"}
        << QStringList{"Key Eb · Capo 1: shapes in D", "Key E (shapes in Eb)"} << 1;
    // Shapes are spelled in their key, from each key change on.
    QTest::newRow("no capo: the chords as they sound")
        << eb << 3 << 0 << 0 << QStringList{"Eb", "Ab", "Bb7/D", "E", "A", "B7/F#"}
        << QStringList{"Key Eb", "Key E"} << 0;
    QTest::newRow("own key +2 under the leader's capo")
        << eb << 3 << 2 << -1 << QStringList{"D", "G", "A7/C#", "Eb", "Ab", "Bb7/F"}
        << QStringList{"Key F · Capo 3: shapes in D", "Key F# (shapes in Eb)"} << 3;
    QTest::newRow("own key +2 and capo 5 give the leader's shapes")
        << eb << 3 << 2 << 5 << QStringList{"C", "F", "G7/B", "C#", "F#", "G#7/D#"}
        << QStringList{"Key F · Capo 5: shapes in C", "Key F# (shapes in C#)"} << 5;
    QTest::newRow("leader without a capo, follower with one")
        << eb << 0 << 0 << 3 << QStringList{"C", "F", "G7/B", "Db", "Gb", "Ab7/Eb"}
        << QStringList{"Key Eb · Capo 3: shapes in C", "Key E (shapes in Db)"} << 3;

    // The song's own capo: its chords are the shapes for it, its key the shapes' key.
    const QString ownCapo = QStringLiteral("{key: G}\n{capo: 2}\n[G][C][D/F#]\nWords");
    QTest::newRow("the song's own capo as it gives it")
        << ownCapo << -1 << 0 << -1 << QStringList{"G", "C", "D/F#"}
        << QStringList{"Key G · Capo 2"} << 2;
    QTest::newRow("no capo where the song has one")
        << ownCapo << -1 << 0 << 0 << QStringList{"A", "D", "E/G#"} << QStringList{"Key G"} << 0;
    QTest::newRow("the song's own where the leader plays another")
        << ownCapo << 4 << 0 << 2 << QStringList{"G", "C", "D/F#"} << QStringList{"Key G · Capo 2"}
        << 2;

    // A song without any information: the follower's capo gets a line of its own.
    QTest::newRow("a capo line where the song has none")
        << QStringLiteral("{comment: Intro}\n[C][F][G]") << 0 << 0 << 2
        << QStringList{"Bb", "Eb", "F"} << QStringList{"Capo 2: shapes in Bb"} << 2;
}

void TstShareServer::ownCapoPlaysOtherShapes() {
    QFETCH(QString, source);
    QFETCH(int, leaderCapo);
    QFETCH(int, shift);
    QFETCH(int, capo);
    QFETCH(QStringList, chords);
    QFETCH(QStringList, info);
    QFETCH(int, shownCapo);

    const SharedPage page = leaderPage(source, 0, leaderCapo);
    const QJsonObject message = followerMessage(page, {.shift = shift, .capo = capo});
    QCOMPARE(shownChords(message), chords);
    QCOMPARE(infoLines(message), info);
    QCOMPARE(message["capo"].toInt(), shownCapo);
    QCOMPARE(message["leaderCapo"].toInt(), page.capo);
    // The words are the leader's, untouched.
    const auto words = [](const QJsonObject& m) {
        QStringList texts;
        for (const QJsonValue& row : m["rows"].toArray()) {
            if (row["k"].toString() != QLatin1String("i"))
                texts.append(row["t"].toString());
        }
        return texts;
    };
    QCOMPARE(words(message), words(followerMessage(page, {})));
    QVERIFY(!words(message).join("").isEmpty());
}

// Numbers and numerals count from the key of the chords as the follower sees them, from where
// each key change stands; note names only rename the notes.
void TstShareServer::notationCountsFromTheShapesKey_data() {
    QTest::addColumn<int>("notation");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("capo");
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<QStringList>("chords");
    QTest::addColumn<QString>("key");

    const int nashville = int(ChordNotation::Notation::Nashville);
    const int roman = int(ChordNotation::Notation::Roman);
    const int german = int(ChordNotation::Notation::German);
    const int solfege = int(ChordNotation::Notation::Solfege);
    const QStringList numbers{"1", "4", "57/7", "1", "4", "57/2"};
    QTest::newRow("Nashville, key change") << nashville << 0 << -1 << 0 << numbers << "C";
    QTest::newRow("Nashville, own key and capo") << nashville << 2 << 0 << 0 << numbers << "F";
    QTest::newRow("Roman numerals")
        << roman << 0 << -1 << 0 << QStringList{"I", "IV", "V7/7", "I", "IV", "V7/2"} << "C";
    // The key changed on the page before: the next page counts from E (C# under capo 3).
    QTest::newRow("Nashville after a key change on an earlier page")
        << nashville << 0 << -1 << 1 << QStringList{"1", "6m"} << "C#";
    QTest::newRow("German names the shapes")
        << german << 0 << 0 << 0 << QStringList{"Eb", "Ab", "B7/D", "E", "A", "H7/F#"} << "Eb";
    QTest::newRow("do-re-mi") << solfege << 0 << -1 << 0
                              << QStringList{"Do", "Fa", "Sol7/Si", "Do#", "Fa#", "Sol#7/Re#"}
                              << "Do";
}

void TstShareServer::notationCountsFromTheShapesKey() {
    QFETCH(int, notation);
    QFETCH(int, shift);
    QFETCH(int, capo);
    QFETCH(int, pageIndex);
    QFETCH(QStringList, chords);
    QFETCH(QString, key);

    // The leader plays with a capo at 3: shapes in C, then in C#.
    const SharedPage page = leaderPage(ebSong, 0, 3, pageIndex);
    const QJsonObject message = followerMessage(
        page, {.shift = shift, .capo = capo, .notation = ChordNotation::Notation(notation)});
    QCOMPARE(shownChords(message), chords);
    QCOMPARE(message["key"].toString(), key);
    QVERIFY(!message["inferred"].toBool());
    QCOMPARE(message["notation"].toString(),
             (QStringList{"letters", "nashville", "roman", "german", "solfege"}.at(notation)));
}

// What the leader sends beside the page: the capo it plays, the song's own, the key where the
// page starts (guessed from the chords when the song names none) and the song's chords.
void TstShareServer::leaderSendsWhatNotationNeeds() {
    const SharedPage first = leaderPage(ebSong, 0, 3, 0);
    QCOMPARE(first.capo, 3);
    QCOMPARE(first.songCapo, 0);
    QCOMPARE(first.key.name(), "C");
    QVERIFY(!first.keyInferred);
    QStringList names;
    QList<int> tonics;
    for (const SongChord& chord : first.songChords) {
        names.append(chord.name);
        tonics.append(chord.key.tonic);
    }
    QCOMPARE(names, (QStringList{"C", "F", "G7/B", "C#", "F#", "G#7/D#", "A#m"}));
    QCOMPARE(tonics, (QList<int>{0, 0, 0, 1, 1, 1, 1}));
    // The second page starts in the changed key; the song's chords are the same on every page.
    const SharedPage second = leaderPage(ebSong, 0, 3, 1);
    QCOMPARE(second.key.tonic, 1);
    QCOMPARE(second.songChords, first.songChords);

    // No key named: one guessed from the chords, and the follower is told it is a guess.
    const SharedPage guessed = leaderPage(QStringLiteral("[Am][Dm][E7][Am]"), 2, -1);
    QCOMPARE(guessed.key.name(), "Bm");
    QVERIFY(guessed.keyInferred);
    const QJsonObject message =
        followerMessage(guessed, {.notation = ChordNotation::Notation::Nashville});
    QCOMPARE(shownChords(message), (QStringList{"1m", "4m", "57", "1m"}));
    QCOMPARE(message["key"].toString(), "Bm");
    QVERIFY(message["inferred"].toBool());
    // Nothing to go by: numbers fall back to the names.
    const SharedPage none = leaderPage(QStringLiteral("Words only"), 0, -1);
    QVERIFY(!none.key.isValid());
    QCOMPARE(
        followerMessage(none, {.notation = ChordNotation::Notation::Nashville})["key"].toString(),
        "");
}

// Diagrams come only when asked for: the shapes the follower plays, each once, as the core
// voices them, labelled as the page names them.
void TstShareServer::diagramsOnRequest() {
    const SharedPage page = leaderPage(ebSong, 0, 3);
    QVERIFY(!followerMessage(page, {}).contains("diagrams"));

    const QJsonObject shapesInD = followerMessage(page, {.capo = 1, .diagrams = true});
    const QJsonObject diagrams = shapesInD["diagrams"].toObject();
    QCOMPARE(diagrams["tuning"].toString(), "Standard");
    const QJsonArray chords = diagrams["chords"].toArray();
    QStringList labels;
    for (const QJsonValue& chord : chords) {
        const QString name = chord[0].toString();
        labels.append(name);
        const QList<Voicing> voicings = ChordVoicings::voicingsFor(name);
        QVERIFY2(!voicings.isEmpty(), qPrintable(name));
        QJsonArray frets;
        for (const int fret : voicings.first().frets)
            frets.append(fret);
        QCOMPARE(chord[2].toArray(), frets);
        QCOMPARE(chord[3].toArray().size(), voicings.first().barres.size());
        QCOMPARE(chord[1].toString(), "");
    }
    QCOMPARE(labels, (QStringList{"D", "G", "A7/C#", "Eb", "Ab", "Bb7/F", "Cm"}));
    // The open D shape as every teacher shows it.
    QCOMPARE(chords[0][2].toArray(), (QJsonArray{-1, -1, 0, 2, 3, 2}));

    // In numbers the label is the number, with the shape's name under it.
    const QJsonObject inNumbers =
        followerMessage(page, {.notation = ChordNotation::Notation::Nashville, .diagrams = true});
    const QJsonArray numbered = inNumbers["diagrams"]["chords"].toArray();
    QCOMPARE(numbered[0][0].toString(), "1");
    QCOMPARE(numbered[0][1].toString(), "C");
    QCOMPARE(numbered[3][0].toString(), "1");
    QCOMPARE(numbered[3][1].toString(), "C#");

    // A song of many chords: the first ones only, and the page stays small.
    QString many;
    for (int fret = 0; fret < 12; ++fret) {
        for (const char* quality : {"", "m", "7", "m7", "maj7", "sus4", "6", "9"})
            many += QStringLiteral("[%1%2]").arg(ChordNotation::spell(fret, {})).arg(quality);
    }
    const QByteArray big = sharedPageMessage(leaderPage(many, 0, -1), {.diagrams = true});
    QCOMPARE(QJsonDocument::fromJson(big)["diagrams"]["chords"].toArray().size(),
             maxSharedDiagrams);
    QVERIFY2(big.size() < 16 * 1024, QByteArray::number(big.size()));
}

// A follower asks for its view in its hello and changes it later; its diagrams follow the song
// the leader shows, not only the page.
void TstShareServer::viewMessagesOverTheSocket() {
    ShareServer server;
    QVERIFY(server.start(0));
    server.publish(leaderPage(ebSong, 0, 3, 0));
    Follower follower(server.port());
    QVERIFY(follower.waitOpen());
    follower.socket.sendTextMessage(
        QStringLiteral(R"({"type":"hello","code":"%1","capo":1,"diagrams":true})")
            .arg(server.code()));
    QTRY_COMPARE(follower.pagesReceived(), 1);
    const auto labels = [&follower] {
        QStringList names;
        const QJsonObject diagrams = follower.lastPage()["diagrams"].toObject();
        for (const QJsonValue& chord : diagrams["chords"].toArray())
            names.append(chord[0].toString());
        return names;
    };
    QCOMPARE(shownChords(follower.lastPage()).first(), "D");
    QCOMPARE(labels(), (QStringList{"D", "G", "A7/C#", "Eb", "Ab", "Bb7/F", "Cm"}));

    server.publish(leaderPage(ebSong, 0, 3, 1));
    QTRY_COMPARE(follower.pagesReceived(), 2);
    QCOMPARE(follower.lastPage()["page"].toInt(), 2);
    QCOMPARE(labels(), (QStringList{"D", "G", "A7/C#", "Eb", "Ab", "Bb7/F", "Cm"}));
    // Another song: its own shapes under the follower's capo.
    server.publish(leaderPage(QStringLiteral("[Am][E7]"), 0, 0));
    QTRY_COMPARE(follower.pagesReceived(), 3);
    QCOMPARE(labels(), (QStringList{"G#m", "D#7"}));
    // Back to the leader's capo, which the leader then changes: the shapes change with it.
    follower.socket.sendTextMessage(R"({"type":"view","capo":null})");
    QTRY_COMPARE(follower.pagesReceived(), 4);
    QCOMPARE(labels(), (QStringList{"Am", "E7"}));
    server.publish(leaderPage(QStringLiteral("[Am][E7]"), 0, 2));
    QTRY_COMPARE(follower.pagesReceived(), 5);
    QCOMPARE(labels(), (QStringList{"Gm", "D7"}));

    // A view message changes only what it names.
    follower.socket.sendTextMessage(R"({"type":"view","notation":"roman","diagrams":false})");
    QTRY_COMPARE(follower.pagesReceived(), 6);
    QVERIFY(!follower.lastPage().contains("diagrams"));
    QCOMPARE(shownChords(follower.lastPage()), (QStringList{"i", "V7"}));
    QCOMPARE(follower.lastPage()["capo"].toInt(), 2);
    // The same view again sends nothing.
    follower.socket.sendTextMessage(R"({"type":"view","notation":"roman"})");
    server.publish(leaderPage(QStringLiteral("[C][F]"), 0, 0));
    QTRY_COMPARE(follower.pagesReceived(), 7);
    QCOMPARE(shownChords(follower.lastPage()), (QStringList{"I", "IV"}));
    // A change after it is the next page: the same view in between sent none.
    follower.socket.sendTextMessage(R"({"type":"view","notation":"letters"})");
    QTRY_COMPARE(shownChords(follower.lastPage()), (QStringList{"C", "F"}));
    QCOMPARE(follower.pagesReceived(), 8);
}

void TstShareServer::codesMatch_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("matches");

    QTest::newRow("same") << "042917" << true;
    QTest::newRow("last digit") << "042918" << false;
    QTest::newRow("first digit") << "142917" << false;
    QTest::newRow("prefix") << "04291" << false;
    QTest::newRow("longer") << "0429170" << false;
    QTest::newRow("empty") << "" << false;
    // Seven characters, the last one a NUL. A comparison that stops at the first NUL would take it
    // for the right code.
    QTest::newRow("trailing NUL") << QStringLiteral("042917") + QChar(0) << false;
}

void TstShareServer::codesMatch() {
    QFETCH(QString, given);
    QFETCH(bool, matches);
    QCOMPARE(ShareServer::codesMatch(QStringLiteral("042917"), given), matches);
    // Two empty codes are equal as text but still no match, so an unset code cannot be met by
    // giving none.
    QVERIFY(!ShareServer::codesMatch(QString(), QString()));
}

void TstShareServer::httpAnswers_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("page") << QByteArray("GET") << "/" << 200 << QByteArray("text/html");
    QTest::newRow("script") << QByteArray("GET") << "/follow.js" << 200
                            << QByteArray("text/javascript");
    QTest::newRow("style") << QByteArray("GET") << "/follow.css" << 200 << QByteArray("text/css");
    // Only the three exact paths above are answered. The rows from here on vary the path, its
    // case, the query or the method, and each must get the same 404.
    QTest::newRow("any other path") << QByteArray("GET") << "/songs" << 404 << QByteArray();
    QTest::newRow("index by name") << QByteArray("GET") << "/index.html" << 404 << QByteArray();
    QTest::newRow("case differs") << QByteArray("GET") << "/FOLLOW.JS" << 404 << QByteArray();
    QTest::newRow("a file on disk")
        << QByteArray("GET") << "/%2e%2e/%2e%2e/etc/passwd" << 404 << QByteArray();
    QTest::newRow("resource path")
        << QByteArray("GET") << "/:/share/page/index.html" << 404 << QByteArray();
    QTest::newRow("socket path without upgrade")
        << QByteArray("GET") << "/ws" << 404 << QByteArray();
    // Even a query on the page's own path makes it a different, unknown one.
    QTest::newRow("query") << QByteArray("GET") << "/?list=1" << 404 << QByteArray();
    QTest::newRow("post") << QByteArray("POST") << "/" << 404 << QByteArray();
    QTest::newRow("delete") << QByteArray("DELETE") << "/follow.js" << 404 << QByteArray();
}

void TstShareServer::httpAnswers() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, type);

    ShareServer server;
    // Port 0 asks for whichever port is free, so the real number has to be read from the server
    // afterwards.
    QVERIFY(server.start(0));
    // The path goes in with the last arg() call. The "%2" inside a row such as "/%2e%2e" is then
    // plain text and not taken for a place marker.
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path)));
    std::unique_ptr<QNetworkReply> reply(
        m_network.sendCustomRequest(request, method, method == "POST" ? "x=1" : QByteArray()));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    const QByteArray body = reply->readAll();
    if (status == 200) {
        // Only the start is compared, so a charset may follow the type.
        QVERIFY(reply->rawHeader("Content-Type").startsWith(type));
        QVERIFY(!body.isEmpty());
    } else {
        // The same body for every refusal, so it does not tell an unknown path from a refused
        // method.
        QCOMPARE(body, "Not Found");
    }
    // Every answer, refusals included: no banner, nothing cached, nothing from elsewhere.
    QVERIFY(!reply->hasRawHeader("Server"));
    QCOMPARE(reply->rawHeader("Cache-Control"), "no-store");
    const QByteArray policy = reply->rawHeader("Content-Security-Policy");
    QVERIFY(policy.contains("default-src 'none'"));
    QVERIFY(policy.contains("script-src 'self'"));
    // Rules out 'unsafe-inline' and 'unsafe-eval' alike, so the page's script has to come from its
    // own file.
    QVERIFY(!policy.contains("unsafe"));
}

// Each case ends with one follower giving the right code, and says what it gets.
void TstShareServer::followerRefusals_data() {
    QTest::addColumn<int>("wrongBefore");
    QTest::addColumn<qint64>("minutesLater");
    QTest::addColumn<int>("othersAccepted");
    QTest::addColumn<QString>("path");
    // "own" stands for the server's own address and port.
    QTest::addColumn<QString>("origin");
    // The type of the message that settles the case: the first one for "welcome", the last one for
    // "wait" and "full". Empty means the connection is refused before any message.
    QTest::addColumn<QString>("answer");

    QTest::newRow("right code") << 0 << qint64(0) << 0 << "/ws"
                                << ""
                                << "welcome";
    QTest::newRow("four wrong codes still let in") << 4 << qint64(0) << 0 << "/ws"
                                                   << ""
                                                   << "welcome";
    // The fifth wrong code starts the wait, and during it even the right code is turned away.
    QTest::newRow("five wrong codes: wait") << 5 << qint64(0) << 0 << "/ws"
                                            << ""
                                            << "wait";
    QTest::newRow("five wrong codes, a minute later") << 5 << qint64(1) << 0 << "/ws"
                                                      << ""
                                                      << "welcome";
    // The limit is already used up when the last follower comes; the next row leaves exactly one
    // place.
    QTest::newRow("33rd follower") << 0 << qint64(0) << ShareServer::maxFollowers << "/ws"
                                   << ""
                                   << "full";
    QTest::newRow("32nd follower") << 0 << qint64(0) << ShareServer::maxFollowers - 1 << "/ws"
                                   << ""
                                   << "welcome";
    QTest::newRow("page served here") << 0 << qint64(0) << 0 << "/ws"
                                      << "own"
                                      << "welcome";
    QTest::newRow("page of another site") << 0 << qint64(0) << 0 << "/ws"
                                          << "http://example.com"
                                          << "";
    // The same host with a different port is a different origin, so it is refused like another
    // site.
    QTest::newRow("another port here") << 0 << qint64(0) << 0 << "/ws"
                                       << "http://127.0.0.1:1"
                                       << "";
    // Browsers send the word "null" as the origin of a page opened from a file.
    QTest::newRow("page opened from a file") << 0 << qint64(0) << 0 << "/ws"
                                             << "null"
                                             << "";
    QTest::newRow("socket on another path") << 0 << qint64(0) << 0 << "/other"
                                            << ""
                                            << "";
}

void TstShareServer::followerRefusals() {
    QFETCH(int, wrongBefore);
    QFETCH(qint64, minutesLater);
    QFETCH(int, othersAccepted);
    QFETCH(QString, path);
    QFETCH(QString, origin);
    QFETCH(QString, answer);

    ShareServer server;
    qint64 clock = 1'000'000;
    server.setClock([&clock] { return clock; });
    QVERIFY(server.start(0));
    server.publish(samplePage());
    const QString code = server.code();
    QVERIFY(QRegularExpression("^[0-9]{8}$").match(code).hasMatch());

    for (int i = 0; i < wrongBefore; ++i) {
        Follower guesser(server.port());
        QVERIFY(guesser.waitOpen());
        guesser.hello(otherCode(code));
        QTRY_VERIFY(guesser.closed);
        QCOMPARE(guesser.lastType(), "refused");
        QVERIFY(guesser.pagesReceived() == 0);
        clock += 1000;
    }
    std::vector<std::unique_ptr<Follower>> others;
    for (int i = 0; i < othersAccepted; ++i) {
        others.push_back(std::make_unique<Follower>(server.port()));
        QVERIFY(others.back()->waitOpen());
        others.back()->hello(code);
    }
    QTRY_COMPARE(server.followerCount(), othersAccepted);
    clock += minutesLater * 60'000;

    if (origin == QLatin1String("own"))
        origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    Follower follower(server.port(), path, origin);
    if (answer.isEmpty()) {
        // Refused at the upgrade: no socket, not a word.
        QTRY_VERIFY(follower.closed);
        QVERIFY(follower.messages.isEmpty());
        return;
    }
    QVERIFY(follower.waitOpen());
    follower.hello(code);
    if (answer == QLatin1String("welcome")) {
        QTRY_COMPARE(follower.pagesReceived(), 1);
        QCOMPARE(follower.messages.first().value("type").toString(), answer);
        QCOMPARE(follower.lastPage()["song"].toString(), "さくら");
        QCOMPARE(server.followerCount(), othersAccepted + 1);
    } else {
        QTRY_VERIFY(follower.closed);
        QCOMPARE(follower.lastType(), answer);
        QCOMPARE(follower.pagesReceived(), 0);
        QCOMPARE(server.followerCount(), othersAccepted);
    }
    // The wait began at the fifth wrong code, a second before this one.
    if (answer == QLatin1String("wait"))
        QCOMPARE(follower.messages.last().value("seconds").toInt(), 59);
}

void TstShareServer::pushesEveryChangeInEachFollowersShift() {
    ShareServer server;
    QVERIFY(server.start(0));
    server.publish(samplePage(0));
    Follower plain(server.port());
    Follower plusTwo(server.port());
    QVERIFY(plain.waitOpen());
    QVERIFY(plusTwo.waitOpen());
    plain.hello(server.code());
    plusTwo.hello(server.code(), 2);
    QTRY_COMPARE(plain.pagesReceived(), 1);
    QTRY_COMPARE(plusTwo.pagesReceived(), 1);

    // Row 1 is the chord table; this takes the first slot of its first cell, the D of the sample
    // page.
    const auto firstChord = [](const Follower& f) {
        return f.lastPage()["rows"][1]["cells"][0][0].toString();
    };
    QCOMPARE(firstChord(plain), "D");
    QCOMPARE(firstChord(plusTwo), "E");

    server.publish(samplePage(1));
    QTRY_COMPARE(plain.pagesReceived(), 2);
    QTRY_COMPARE(plusTwo.pagesReceived(), 2);
    QCOMPARE(plain.lastPage()["page"].toInt(), 2);
    QCOMPARE(plusTwo.lastPage()["page"].toInt(), 2);
    // The same page again is no change.
    server.publish(samplePage(1));

    // A follower changes its own shift: only it gets the page again, only its chords move.
    plusTwo.socket.sendTextMessage(R"({"type":"shift","shift":-1})");
    // A page sent for the repeated publish would have been this third one, and would still show E.
    QTRY_COMPARE(plusTwo.pagesReceived(), 3);
    // The new shift replaces the old 2 and is not added to it: D down one is C#, while 2 - 1 = +1
    // would give D#.
    QCOMPARE(firstChord(plusTwo), "C#");
    QCOMPARE(plusTwo.lastPage()["rows"][2]["t"].toString(), "C D で歌う 1");
    QCOMPARE(plusTwo.lastPage()["own"].toInt(), -1);
    server.publish(samplePage(2));
    // The count goes straight from 2 to 3, so neither the repeated publish nor the other
    // follower's shift sent anything here.
    QTRY_COMPARE(plain.pagesReceived(), 3);
    QTRY_COMPARE(plusTwo.pagesReceived(), 4);
    QCOMPARE(firstChord(plain), "D");
    QCOMPARE(firstChord(plusTwo), "C#");
    QCOMPARE(plain.lastPage()["next"].toString(), "Next One");

    // Before the code, a shift asks for nothing.
    Follower stranger(server.port());
    QVERIFY(stranger.waitOpen());
    stranger.socket.sendTextMessage(R"({"type":"shift","shift":1})");
    server.publish(samplePage(0));
    // Silence cannot be waited for. The arrival of this page at an accepted follower shows that
    // the publish has gone out, and only then is the stranger's list checked.
    QTRY_COMPARE(plain.pagesReceived(), 4);
    QCOMPARE(stranger.messages.size(), 0);
}

void TstShareServer::stopTellsFollowersAndClosesThePort() {
    ShareServer server;
    QVERIFY(server.start(0));
    const quint16 port = server.port();
    const QString firstCode = server.code();
    Follower follower(port);
    QVERIFY(follower.waitOpen());
    follower.hello(firstCode);
    QTRY_COMPARE(server.followerCount(), 1);

    server.stop();
    QVERIFY(!server.isRunning());
    QCOMPARE(server.followerCount(), 0);
    QTRY_VERIFY(follower.closed);
    QCOMPARE(follower.lastType(), "stopped");

    // A request after the end finds nothing listening.
    std::unique_ptr<QNetworkReply> reply(
        m_network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
    Follower late(port);
    QTRY_VERIFY(late.socket.state() == QAbstractSocket::UnconnectedState);
    QVERIFY(late.messages.isEmpty());

    // A new sharing has a new code; a follower with the old one is told that sharing was
    // renewed, one with any other code that it is wrong.
    QVERIFY(server.start(port));
    QCOMPARE(server.port(), port);
    QVERIFY(server.code() != firstCode);
    for (const auto& [given, answer] :
         {std::pair{firstCode, "renewed"}, std::pair{otherCode(firstCode), "refused"}}) {
        if (given == server.code())
            continue;
        Follower stale(port);
        QVERIFY(stale.waitOpen());
        stale.hello(given);
        QTRY_VERIFY(stale.closed);
        QCOMPARE(stale.lastType(), answer);
    }

    // A restart given the code keeps it: followers who hold it come back without typing.
    const QString secondCode = server.code();
    server.stop();
    QVERIFY(server.start(port, secondCode));
    QCOMPARE(server.code(), secondCode);
    Follower back(port);
    QVERIFY(back.waitOpen());
    back.hello(secondCode);
    QTRY_COMPARE(server.followerCount(), 1);

    // A new code asked for while sharing: those following are told and let go.
    server.renewCode();
    QVERIFY(server.code() != secondCode);
    QTRY_VERIFY(back.closed);
    QCOMPARE(back.lastType(), "renewed");
    QCOMPARE(server.followerCount(), 0);
}

void TstShareServer::takenPortMovesToTheNextFree() {
    // Listens until the end of the test, so the port the server asks for is really taken.
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::Any, 0));
    ShareServer server;
    QVERIFY(server.start(squatter.serverPort()));
    QVERIFY(server.port() > squatter.serverPort());
    // The port asked for counts as the first attempt: from port P the last one tried is P +
    // portAttempts - 1, hence the strict comparison.
    QVERIFY(server.port() < squatter.serverPort() + ShareServer::portAttempts);
}

void TstShareServer::addressesAndQrCode() {
    const QList<QHostAddress> found{QHostAddress::LocalHost,     QHostAddress("192.168.1.20"),
                                    QHostAddress("169.254.3.4"), QHostAddress("fe80::1"),
                                    QHostAddress("10.0.0.7"),    QHostAddress("192.168.1.20")};
    QCOMPARE(shareAddresses(found, 8370),
             (QStringList{"http://192.168.1.20:8370/", "http://10.0.0.7:8370/"}));
    // Loopback is used when there is nothing else, so the list is not empty.
    QCOMPARE(shareAddresses({QHostAddress::LocalHost}, 8370),
             QStringList{"http://127.0.0.1:8370/"});

    // Module size times (modules + quiet zone); version 2 (25 modules) holds a short address.
    const QImage image = qrCodeImage(QStringLiteral("http://192.168.1.20:8370/"), 4);
    // The quiet zone is 4 modules on each side, 8 in all: (25 + 8) * 4 = 132 pixels.
    QCOMPARE(image.width(), (25 + 8) * 4);
    QCOMPARE(image.height(), image.width());
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
    // The finder pattern's dark corner, just inside the quiet zone.
    QCOMPARE(image.pixelColor(4 * 4, 4 * 4), QColor(Qt::black));
    // More text than the largest QR code can hold gives a null image, which a caller has to
    // expect.
    QVERIFY(qrCodeImage(QString(8000, u'x'), 4).isNull());
}

void TstShareServer::originByName_data() {
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<int>("status");

    const QByteArray machine = QHostInfo::localHostName().toLower().toLatin1();
    QTest::newRow("by address") << QByteArray("127.0.0.1") << QByteArray("http://127.0.0.1") << 101;
    QTest::newRow("localhost") << QByteArray("localhost") << QByteArray("http://localhost") << 101;
    QTest::newRow(".local name") << machine + ".local"
                                 << "http://" + machine + ".local" << 101;
    QTest::newRow("the host's name") << machine << "http://" + machine << 101;
    // A site whose name was pointed at this machine: the browser sends its own name.
    QTest::newRow("another site's name")
        << QByteArray("evil.example") << QByteArray("http://evil.example") << 403;
    QTest::newRow("origin differs from host")
        << QByteArray("localhost") << QByteArray("http://evil.example") << 403;
}

void TstShareServer::originByName() {
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, origin);
    QFETCH(int, status);

    ShareServer server;
    QVERIFY(server.start(0));
    const QByteArray port = ":" + QByteArray::number(server.port());
    RawClient client(server.port());
    QVERIFY(client.waitConnected());
    client.upgrade(host + port, origin + port);
    QTRY_VERIFY(client.status() != 0);
    QCOMPARE(client.status(), status);
    if (status == 101) {
        client.sendText(helloText(server.code()));
        QTRY_COMPARE(server.followerCount(), 1);
    }
}

// Each row ends with no request answered but a refusal, and the connection gone.
void TstShareServer::httpFloods_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("status");

    QTest::newRow("a head that never ends")
        << "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(64 * 1024, 'a') << 431;
    QTest::newRow("a 1 MB head") << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(1024 * 1024, 'a') +
                                        "\r\n\r\n"
                                 << 431;
    QTest::newRow("a head just over 8 KB")
        << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(8 * 1024, 'a') + "\r\n\r\n"
        << 431;
    // Slowloris: part of a head, then nothing; or nothing at all.
    QTest::newRow("a head that stops") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n") << 0;
    QTest::newRow("a silent connection") << QByteArray() << 0;
    QTest::newRow("a folded header")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n") << 400;
}

void TstShareServer::httpFloods() {
    QFETCH(QByteArray, sent);
    QFETCH(int, status);

    ShareServer server;
    server.setLimits(quickLimits());
    QVERIFY(server.start(0));
    RawClient client(server.port());
    QVERIFY(client.waitConnected());
    client.socket.write(sent);
    QTRY_VERIFY(client.closed());
    QCOMPARE(client.status(), status);
    QTRY_COMPARE(server.connectionCount(), 0);

    // A page well within the limits is still served.
    RawClient page(server.port());
    QVERIFY(page.waitConnected());
    page.socket.write("GET /follow.css HTTP/1.1\r\nHost: x\r\n\r\n");
    QTRY_VERIFY(page.closed());
    QCOMPARE(page.status(), 200);
}

// What an upgraded socket may do wrong, and the close code it gets for it; never a welcome.
void TstShareServer::socketAbuse_data() {
    QTest::addColumn<QString>("abuse");
    QTest::addColumn<int>("closeCode");

    QTest::newRow("pings before the code") << "pings" << 1008;
    QTest::newRow("an unmasked hello") << "unmasked" << 1002;
    QTest::newRow("a hello over 1 KB") << "big" << 1009;
    QTest::newRow("a binary hello") << "binary" << 1003;
    QTest::newRow("a message that is not the code") << "shift" << 1008;
    QTest::newRow("silence after the upgrade") << "silence" << 0;
}

void TstShareServer::socketAbuse() {
    QFETCH(QString, abuse);
    QFETCH(int, closeCode);

    ShareServer server;
    server.setLimits(quickLimits());
    QVERIFY(server.start(0));
    server.publish(samplePage());
    RawClient client(server.port());
    QVERIFY(client.waitConnected());
    client.upgrade();
    QVERIFY(client.waitUpgraded());
    const QByteArray hello = helloText(server.code());
    if (abuse == u"pings") {
        for (int i = 0; i < 2000; ++i)
            client.sendFrame(9, QByteArray(125, 'p'));
        client.sendText(hello);
    } else if (abuse == u"unmasked") {
        client.sendText(hello, false);
    } else if (abuse == u"big") {
        client.sendText(hello + QByteArray(2000, ' '));
    } else if (abuse == u"binary") {
        client.sendFrame(2, hello);
    } else if (abuse == u"shift") {
        client.sendText(R"({"type":"shift","shift":1})");
        client.sendText(hello);
    }
    QTRY_VERIFY(client.closed());
    QCOMPARE(client.closeCode(), closeCode);
    QVERIFY(!client.types().contains("welcome"));
    QCOMPARE(server.followerCount(), 0);
    // Not one pong for a socket without the code.
    for (const auto& [opcode, payload] : client.frames())
        QVERIFY(opcode != 10);
    QTRY_COMPARE(server.connectionCount(), 0);
}

void TstShareServer::slowFollowerJumpsToTheNewestPage() {
    ShareServer server;
    QVERIFY(server.start(0));
    server.publish(bigPage(0, 20));
    RawClient slow(server.port());
    QVERIFY(slow.waitConnected());
    slow.upgrade();
    QVERIFY(slow.waitUpgraded());
    slow.sendText(helloText(server.code()));
    QTRY_COMPARE(server.followerCount(), 1);
    QTRY_COMPARE(slow.pages().size(), 1);

    // 400 turns of 20 KB pages, 8 MB in all, while the follower reads nothing.
    slow.stopReading();
    constexpr int turns = 400;
    qint64 mostHeld = 0;
    for (int turn = 1; turn <= turns; ++turn) {
        server.publish(bigPage(turn, 20));
        QCoreApplication::processEvents();
        mostHeld = std::max(mostHeld, server.bufferedBytes());
    }
    const qint64 pageBytes = sharedPageMessage(bigPage(turns, 20), {}).size();
    QVERIFY2(mostHeld <= server.limits().queueBytes + 2 * pageBytes,
             qPrintable(QStringLiteral("held %1 bytes").arg(mostHeld)));
    QCOMPARE(server.followerCount(), 1);

    // Reading again, it gets the newest page next, not the turns in between.
    slow.startReading();
    QTRY_COMPARE(slow.pages().last()["song"].toString(), QStringLiteral("turn %1").arg(turns));
    QVERIFY2(slow.pages().size() < turns / 2,
             qPrintable(QStringLiteral("%1 pages replayed").arg(slow.pages().size())));
    QCOMPARE(server.followerCount(), 1);
}

void TstShareServer::followerThatNeverReadsIsDropped() {
    ShareServer server;
    server.setLimits(quickLimits());
    QVERIFY(server.start(0));
    server.publish(bigPage(0, 20));

    // One that asks for its own key over and over and reads nothing.
    RawClient shifter(server.port());
    // One that only stopped reading.
    RawClient deaf(server.port());
    for (RawClient* client : {&shifter, &deaf}) {
        QVERIFY(client->waitConnected());
        client->upgrade();
        QVERIFY(client->waitUpgraded());
        client->sendText(helloText(server.code()));
        client->stopReading();
    }
    QTRY_COMPARE(server.followerCount(), 2);
    for (int i = 0; i < 5000 && !shifter.closed(); ++i) {
        shifter.sendText(QStringLiteral(R"({"type":"shift","shift":%1})").arg(i % 2).toUtf8());
        QCoreApplication::processEvents();
        QVERIFY(server.bufferedBytes() <= 2 * server.limits().maxQueueBytes);
    }
    QTRY_COMPARE(server.followerCount(), 1);

    // The other one is let go once its page has waited too long.
    for (int turn = 1; turn <= 5000 && server.followerCount() == 1; ++turn) {
        server.publish(bigPage(turn, 20));
        QTest::qWait(1);
        QVERIFY(server.bufferedBytes() <= 2 * server.limits().maxQueueBytes);
    }
    QCOMPARE(server.followerCount(), 0);
    QTRY_COMPARE(server.connectionCount(), 0);
}

void TstShareServer::acknowledgingFollowerHasOnePageOnItsWay() {
    ShareServer server;
    QVERIFY(server.start(0));
    server.publish(bigPage(0, 1));
    RawClient follower(server.port());
    QVERIFY(follower.waitConnected());
    follower.upgrade();
    QVERIFY(follower.waitUpgraded());
    follower.sendText(R"({"type":"hello","code":")" + server.code().toUtf8() + R"(","acks":true})");
    QTRY_COMPARE(follower.pages().size(), 1);

    // Turns while the first page has not been acknowledged: nothing more is sent...
    for (int turn = 1; turn <= 50; ++turn)
        server.publish(bigPage(turn, 1));
    QTest::qWait(100);
    QCOMPARE(follower.pages().size(), 1);
    // ...until it is, and then the newest at once.
    for (int expected = 2; expected <= 3; ++expected) {
        follower.sendText(R"({"type":"ack"})");
        QTRY_COMPARE(follower.pages().size(), expected);
        QCOMPARE(follower.pages().last()["song"].toString(), "turn 50");
        if (expected == 2)
            server.publish(bigPage(50, 2)); // the same song, another page
    }
    // An acknowledgement of nothing is a protocol fault, not a free message.
    follower.sendText(R"({"type":"ack"})");
    follower.sendText(R"({"type":"ack"})");
    QTRY_VERIFY(follower.closed());
    QCOMPARE(follower.closeCode(), 1008);
}

void TstShareServer::pageLargerThanTheQueueIsSentWhole() {
    ShareServer server;
    QVERIFY(server.start(0));
    server.publish(bigPage(7, 2 * int(server.limits().maxQueueBytes / 1000)));
    RawClient follower(server.port());
    QVERIFY(follower.waitConnected());
    follower.upgrade();
    QVERIFY(follower.waitUpgraded());
    follower.sendText(helloText(server.code()));
    QTRY_COMPARE(follower.pages().size(), 1);
    QCOMPARE(follower.pages().first()["song"].toString(), "turn 7");
    QCOMPARE(server.followerCount(), 1);
}

void TstShareServer::waitingSocketsNeverKeepAFollowerOut() {
    ShareServer server;
    QVERIFY(server.start(0));
    server.publish(samplePage());
    const int maxPending = server.limits().maxPending;
    std::vector<std::unique_ptr<RawClient>> band;
    for (int i = 0; i < 3; ++i) {
        band.push_back(std::make_unique<RawClient>(server.port()));
        QVERIFY(band.back()->waitConnected());
        band.back()->upgrade();
        QVERIFY(band.back()->waitUpgraded());
        band.back()->sendText(helloText(server.code()));
    }
    QTRY_COMPARE(server.followerCount(), 3);

    // Upgraded sockets that never give the code: many from one address, more from others.
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 3 * maxPending; ++i) {
        const QString from = i < maxPending ? QStringLiteral("127.0.0.2")
                                            : QStringLiteral("127.0.1.%1").arg(i % 200 + 1);
        flood.push_back(std::make_unique<RawClient>(server.port(), from));
        flood.back()->upgrade();
    }
    QTest::qWait(1);
    QTRY_VERIFY(std::all_of(flood.cbegin(), flood.cend(),
                            [](const auto& c) { return c->closed() || c->status() == 101; }));
    QVERIFY(server.connectionCount() <= maxPending + 3);

    // A player joins while the flood goes on; nobody who gave the code lost the place.
    RawClient late(server.port());
    QVERIFY(late.waitConnected());
    late.upgrade();
    QVERIFY(late.waitUpgraded());
    late.sendText(helloText(server.code()));
    QTRY_VERIFY(late.types().contains("welcome"));
    QCOMPARE(server.followerCount(), 4);
    for (const auto& member : band)
        QVERIFY(!member->closed());
}

void TstShareServer::wrongCodesFromManyAddresses() {
    ShareServer server;
    qint64 clock = 1'000'000;
    server.setClock([&clock] { return clock; });
    QVERIFY(server.start(0));
    const ShareServer::Limits limits = server.limits();
    // At the budget's pace, finding the code takes (on average) longer than a week.
    QVERIFY(std::pow(10.0, ShareServer::codeDigits) / 2 / limits.wrongForAll *
                double(limits.wrongWindowMs) >
            7.0 * 24 * 3600 * 1000);

    int address = 0;
    // The answer to one hello with `code` from `from`, else from an address not used before.
    const auto answer = [&](const QString& code, const QString& from = {}) {
        RawClient guesser(server.port(), from.isEmpty()
                                             ? QStringLiteral("127.0.2.%1").arg(++address % 250 + 1)
                                             : from);
        if (!guesser.waitConnected())
            return QJsonObject();
        guesser.upgrade();
        if (!guesser.waitUpgraded())
            return QJsonObject();
        guesser.sendText(helloText(code));
        (void)QTest::qWaitFor([&guesser] { return !guesser.types().isEmpty(); }, 5000);
        for (const auto& [opcode, payload] : guesser.frames()) {
            if (opcode == 1)
                return QJsonDocument::fromJson(payload).object();
        }
        return QJsonObject();
    };
    const QString wrong = otherCode(server.code());
    // A player who followed before, from its own address.
    const QString player = QStringLiteral("127.0.4.1");
    QCOMPARE(answer(server.code(), player)["type"].toString(), "welcome");
    // Each wait is longer than the one before while guessing goes on; a quiet hour forgets.
    for (const auto& [quietBefore, seconds] :
         {std::pair{qint64(0), 60}, std::pair{qint64(0), 120}, std::pair{qint64(0), 240},
          std::pair{limits.quietMs, 60}}) {
        clock += quietBefore;
        for (int i = 0; i < limits.wrongForAll; ++i)
            QCOMPARE(answer(wrong)["type"].toString(), "refused");
        // Even the right code waits now: a guess that is let in would tell.
        const QJsonObject waiting = answer(server.code());
        QCOMPARE(waiting["type"].toString(), "wait");
        QCOMPARE(waiting["seconds"].toInt(), seconds);
        // The player who was let in before comes back at once: no guesser has the code.
        QCOMPARE(answer(server.code(), player)["type"].toString(), "welcome");
        clock += seconds * 1000;
    }
    QCOMPARE(answer(server.code())["type"].toString(), "welcome");
}

void TstShareServer::descriptorFlood() {
    // Few descriptors, as on a default desktop: the flood alone would use them all up.
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max = std::min<rlim_t>(limit.rlim_max, 1024);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ShareServer server;
    QVERIFY(server.start(0));
    server.publish(samplePage());
    RawClient member(server.port());
    QVERIFY(member.waitConnected());
    member.upgrade();
    QVERIFY(member.waitUpgraded());
    member.sendText(helloText(server.code()));
    QTRY_COMPARE(server.followerCount(), 1);

    // Idle connections until the client side has used up all but a margin of the limit.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (rlim_t i = 0; i + 150 < limit.rlim_cur; ++i)
        idle.push_back(std::make_unique<RawClient>(server.port(),
                                                   QStringLiteral("127.0.3.%1").arg(i % 250 + 1)));
    QTRY_VERIFY(std::all_of(idle.cbegin(), idle.cend(), [](const auto& c) {
        return c->socket.state() == QAbstractSocket::ConnectedState || c->closed();
    }));
    QVERIFY(server.connectionCount() <= server.limits().maxPending + 1);

    RawClient late(server.port());
    QVERIFY(late.waitConnected());
    late.upgrade();
    QVERIFY(late.waitUpgraded());
    late.sendText(helloText(server.code()));
    QTRY_VERIFY(late.types().contains("welcome"));
    QCOMPARE(server.followerCount(), 2);
    QVERIFY(!member.closed());
}

QTEST_GUILESS_MAIN(TstShareServer)
#include "tst_share_server.moc"
