/*
 * Checks the share server from outside, with real HTTP requests and WebSocket clients on the
 * loopback address, and the page message, code comparison, address and QR helpers by direct calls.
 * Each network test starts its own server, asks it for the port and code, and lets a Follower join
 * by opening the socket and then sending hello. What the server sends back piles up in the
 * Follower, where the tests look for pages, refusals and the closing of the socket. Sockets make
 * progress only while the event loop runs, so these results are polled with a time limit instead
 * of being read at once.
 */
#include "share/share_address.h"
#include "share/share_server.h"
#include "share/shared_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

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

// Raises the last digit by one, with 9 going round to 0: 042917 becomes 042918 and 123459 becomes
// 123450. The result still has the form of a code but is never the right one. The code must have
// six digits, as index 5 is read unchecked.
QString otherCode(const QString& code) {
    QString wrong = code;
    wrong[5] = QChar(u'0' + (code[5].digitValue() + 1) % 10);
    return wrong;
}

} // namespace

class TstShareServer : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a _data slot before the test of the same name, then runs that test once for
    // each row. A server made inside a test is thus new for every row.
    void pageMessageShiftsOnlyChords_data();
    void pageMessageShiftsOnlyChords();
    void codesMatch_data();
    void codesMatch();
    void httpAnswers_data();
    void httpAnswers();
    void followerRefusals_data();
    void followerRefusals();
    void pushesEveryChangeInEachFollowersShift();
    void stopTellsFollowersAndClosesThePort();
    void takenPortMovesToTheNextFree();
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
        QJsonDocument::fromJson(sharedPageMessage(samplePage(2), followerShift)).object();
    QCOMPARE(message["type"].toString(), "page");
    QCOMPARE(message["song"].toString(), "さくら");
    QCOMPARE(message["artist"].toString(), "The Band");
    // "shift" is the leader's key shift from the page, while "own" is the follower's shift after
    // the limit, so a request for 12 reads as 7.
    QCOMPARE(message["shift"].toInt(), 2);
    QCOMPARE(message["own"].toInt(), shownShift);
    // Pages count from 1 in the message, so index 2 is sent as 3.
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
    // A chord cell is an array of four slots, empty ones included, so blanks have to stay in place
    // and not be dropped.
    QStringList first;
    for (const QJsonValue& slot : cells[0].toArray())
        first.append(slot.toString());
    QCOMPARE(first, firstCell);
    // Padding is a JSON null. That differs from a cell with four empty slots, and from a missing
    // entry, which would read as undefined and fail here.
    QVERIFY(cells[2].isNull());
    // A text line that looks like chords stays as typed.
    QCOMPARE(rows[2].toObject()["k"].toString(), "t");
    QCOMPARE(rows[2].toObject()["t"].toString(), "C D で歌う 2");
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
    // The server reads its time from this variable, in milliseconds, so the test lets a wait pass
    // by adding to it instead of sleeping.
    server.setClock([&clock] { return clock; });
    QVERIFY(server.start(0));
    // Published before anyone joins, so an accepted follower has a page to receive right after its
    // welcome.
    server.publish(samplePage());
    const QString code = server.code();
    QVERIFY(QRegularExpression("^[0-9]{6}$").match(code).hasMatch());

    // A wrong code ends the connection, so each guess needs a new one. The server's count of wrong
    // codes must therefore run across connections for the wait to begin.
    for (int i = 0; i < wrongBefore; ++i) {
        Follower guesser(server.port());
        QVERIFY(guesser.waitOpen());
        guesser.hello(otherCode(code));
        QTRY_VERIFY(guesser.closed);
        QCOMPARE(guesser.lastType(), "refused");
        QVERIFY(guesser.pagesReceived() == 0);
        clock += 1000;
    }
    // Kept until the end of the test, because a follower that goes out of scope would disconnect
    // and free its place. The pointers are needed as a Follower cannot be moved.
    std::vector<std::unique_ptr<Follower>> others;
    for (int i = 0; i < othersAccepted; ++i) {
        others.push_back(std::make_unique<Follower>(server.port()));
        QVERIFY(others.back()->waitOpen());
        others.back()->hello(code);
    }
    // The codes were sent without waiting for answers. All of them must be accepted before the
    // last follower joins, or it could find a free place where "full" is expected.
    QTRY_COMPARE(server.followerCount(), othersAccepted);
    clock += minutesLater * 60'000;

    // The port is known only once the server runs, so the row cannot hold the real origin.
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
        // The page follows the welcome, so by the time it is here the welcome is the first
        // message.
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
    // Kept for use after stop(), to try the same port and the old code again.
    const quint16 port = server.port();
    const QString firstCode = server.code();
    Follower follower(port);
    QVERIFY(follower.waitOpen());
    follower.hello(firstCode);
    // Nothing was published, so acceptance shows in the count alone. Stopping earlier could come
    // before the hello was read, with no follower to tell.
    QTRY_COMPARE(server.followerCount(), 1);

    server.stop();
    QVERIFY(!server.isRunning());
    // The count is zero as soon as stop() returns, while the follower's side learns of the close
    // only later, through the event loop.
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

    // A new sharing has a new code; the old one no longer opens it.
    QVERIFY(server.start(port));
    // The port is free again after stop(), so the same server object can start once more and gets
    // exactly the port it asked for.
    QCOMPARE(server.port(), port);
    // The new code may happen to equal the old one. The old code would then rightly be accepted,
    // so the check is left out.
    if (server.code() != firstCode) {
        Follower stale(port);
        QVERIFY(stale.waitOpen());
        stale.hello(firstCode);
        QTRY_VERIFY(stale.closed);
        QCOMPARE(stale.lastType(), "refused");
    }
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

QTEST_GUILESS_MAIN(TstShareServer)
#include "tst_share_server.moc"
