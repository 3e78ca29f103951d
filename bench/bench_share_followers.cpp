// Sharing with a full band: 32 WebSocket followers on loopback, in a second process so that the
// leader's figures are its own.
//
//   page turn → received:  from the leader's publish of a new page (the message built and sent
//                          to each follower) to its arrival at each of the 32 followers
//   idle CPU:              the leader's CPU time over 10 s with 32 followers connected
//   memory growth:         the leader's resident memory after the turns, minus before sharing
//
// Then the floods a hostile or careless device on the band's network could send, each for
// floodSeconds from a third process while the leader turns a page every 50 ms:
//   peak memory growth:    the leader's resident memory at its highest, minus before the flood
//   event-loop delay:      how late a 10 ms timer fires in the leader (what a key press waits)
//   join:                  the time a new follower with the code takes to be let in, mid-flood
// and a slow follower, which reads 4 KB every half second: which turn it shows at the end.
//
// Run without arguments. With "--followers <port> <code> <turns>" it is the followers' process;
// with "--flood <kind> <port> <code> <seconds>" the flooding one.
//
// With "--window" (a display, Xvfb or QT_QPA_PLATFORM=offscreen): the application's window
// shares a set of 10-page songs and the player presses Page Down every 150 ms through each
// flood in turn; printed is the time from the key to the next frame drawn, and the window's
// peak memory growth, per flood.

#include "bench_window.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "share/share_server.h"
#include "share/sharing.h"
#include "views/view_song.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>
#include <QtQml/QQmlExtensionPlugin>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

constexpr int followers = ShareServer::maxFollowers;
constexpr int turns = 200;
constexpr int turnGapMs = 50;
constexpr int idleSeconds = 10;

qint64 monotonicNs() {
    // CLOCK_MONOTONIC: one clock for both processes of this machine.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

SharedPage turnPage(int turn) {
    SharedPage page;
    page.songName = QStringLiteral("turn %1").arg(turn);
    page.artistName = QStringLiteral("The Band");
    page.pageIndex = turn % 4;
    page.pageCount = 4;
    // A typical page: a comment, eight chord rows with their lyrics.
    page.page.rows.append({ChordSheetRow::Kind::Comment, QStringLiteral("Verse"), {}, 10});
    for (int row = 0; row < 8; ++row) {
        page.page.rows.append(ChordSourceUtil::chordTable(
            {{"C", "", "G/B", ""}, {"Am7", "", "", ""}, {"F", "", "G", ""}, {"C", "", "", ""}},
            12));
        page.page.rows.append(ChordSourceUtil::textTeble(
            QStringLiteral("A line of the song as it is sung, number %1").arg(row), 12));
    }
    return page;
}

// The followers' process: prints "<turn> <nanoseconds>" for every page each follower receives.
int runFollowers(quint16 port, const QString& code, int expectedTurns) {
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    std::vector<std::pair<int, qint64>> arrivals;
    arrivals.reserve(size_t(followers) * size_t(expectedTurns + 1));
    int turnPages = 0;
    for (int i = 0; i < followers; ++i) {
        auto socket = std::make_unique<QWebSocket>();
        QWebSocket* raw = socket.get();
        QObject::connect(raw, &QWebSocket::connected, raw, [raw, code] {
            raw->sendTextMessage(QStringLiteral(R"({"type":"hello","code":"%1"})").arg(code));
        });
        QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [&](const QString& text) {
            const qint64 at = monotonicNs();
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString song = message.value(QStringLiteral("song")).toString();
            if (!song.startsWith(QLatin1String("turn ")))
                return;
            const int turn = song.mid(5).toInt();
            if (turn < 0)
                return; // the page a new follower is greeted with
            arrivals.emplace_back(turn, at);
            if (++turnPages == followers * expectedTurns)
                QCoreApplication::quit();
        });
        // All from one address at once: the leader lets only a few wait for their code at a
        // time, so, as the follower page does, one that is turned away tries again.
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port));
        QObject::connect(raw, &QWebSocket::disconnected, raw, [raw, url] {
            QTimer::singleShot(50, raw, [raw, url] { raw->open(url); });
        });
        raw->open(url);
        sockets.push_back(std::move(socket));
    }
    QCoreApplication::exec();
    for (const auto& [turn, at] : arrivals)
        std::printf("%d %lld\n", turn, static_cast<long long>(at));
    return 0;
}

// Runs the event loop until `done` holds (looked at every 10 ms) or `ms` have passed; without
// `done`, for `ms` with no wake-up of its own.
void runFor(int ms, const std::function<bool()>& done = {}) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ms);
    QTimer poll;
    if (done) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(10);
    }
    loop.exec();
}

constexpr int floodSeconds = 8;
const QStringList floodKinds{
    QStringLiteral("header"), QStringLiteral("pings"), QStringLiteral("unread"),
    QStringLiteral("slowloris"), QStringLiteral("waiting"), QStringLiteral("descriptors"),
    QStringLiteral("slow-follower"),
    // Last: the wait it earns holds back every newcomer of a flood after it.
    QStringLiteral("rotation")};

QByteArray upgradeRequest() {
    return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

QByteArray clientFrame(int opcode, const QByteArray& payload) {
    QByteArray frame;
    frame.append(char(0x80 | opcode));
    frame.append(char(0x80 | payload.size())); // payloads here are under 126 bytes
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    frame.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(char(payload[i] ^ mask[i % 4]));
    return frame;
}

// One flooding connection: reopened whenever the leader closes it, from `from` when given.
struct FloodSocket {
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
    bool upgraded = false;
    qint64 closes = 0;
};

// The flooding process. Prints one line of counts when done.
int runFlood(const QString& kind, quint16 port, const QString& code, int seconds) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    const int count = kind == u"header"        ? 4
                      : kind == u"pings"       ? 8
                      : kind == u"unread"      ? 8
                      : kind == u"slowloris"   ? 100
                      : kind == u"waiting"     ? 32
                      : kind == u"descriptors" ? 1100
                      : kind == u"rotation"    ? 16
                                               : 1;
    std::vector<FloodSocket> sockets(static_cast<size_t>(count));
    qint64 sentBytes = 0;
    qint64 refused = 0;
    qint64 waits = 0;
    qint64 found = 0;
    qint64 pages = 0;
    int lastTurn = -1;
    int nextAddress = 0;
    QByteArray pad(64 * 1024, 'a');
    const QByteArray hello = QStringLiteral(R"({"type":"hello","code":"%1"})").arg(code).toUtf8();
    QString wrong = code;
    // Each guess a code not the right one.
    const auto nextGuess = [&wrong, &code] {
        qint64 n = (wrong.toLongLong() + 1) % 100'000'000;
        if (n == code.toLongLong())
            n = (n + 1) % 100'000'000;
        wrong = QString::number(n).rightJustified(8, u'0');
        return QStringLiteral(R"({"type":"hello","code":"%1"})").arg(wrong).toUtf8();
    };

    std::function<void(FloodSocket&)> open;
    // Keeps a socket's outgoing flood going without buffering more than 1 MB of it here.
    const auto pump = [&](FloodSocket& f) {
        QTcpSocket* s = f.socket.get();
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 1024 * 1024) {
            QByteArray chunk;
            if (kind == u"header") {
                chunk = pad;
            } else if (kind == u"pings" && f.upgraded) {
                for (int i = 0; i < 256; ++i)
                    chunk += clientFrame(9, QByteArray(64, 'p'));
            } else if (kind == u"unread" && f.upgraded) {
                for (int i = 0; i < 256; ++i)
                    chunk += clientFrame(
                        1, QStringLiteral(R"({"type":"shift","shift":%1})").arg(i % 2).toUtf8());
            } else {
                break;
            }
            sentBytes += s->write(chunk);
        }
    };
    open = [&](FloodSocket& f) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* s = socket.get();
        f.received.clear();
        f.upgraded = false;
        // Rotation and descriptors come from many loopback addresses, the others from one
        // device that is not the player who joins.
        if (kind == u"rotation" || kind == u"descriptors") {
            const int n = nextAddress++ % 601;
            s->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(n / 250 + 10).arg(n % 250 + 1)));
        } else {
            s->bind(QHostAddress(QStringLiteral("127.0.0.2")));
        }
        if (kind == u"unread" || kind == u"slow-follower")
            s->setReadBufferSize(kind == u"unread" ? 1 : 4096);
        QObject::connect(s, &QTcpSocket::connected, s, [&, s, &f = f] {
            if (kind == u"header")
                s->write("GET / HTTP/1.1\r\nX-Pad: ");
            else if (kind == u"slowloris")
                s->write("GET / HTTP/1.1\r\n");
            else if (kind != u"descriptors")
                s->write(upgradeRequest());
            pump(f);
        });
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [&, &f = f] { pump(f); });
        QObject::connect(s, &QTcpSocket::readyRead, s, [&, s, &f = f] {
            if (kind == u"unread" && f.upgraded)
                return; // never reads what the leader sends
            if (kind == u"slow-follower" && f.upgraded)
                return; // read by its own timer
            f.received += s->readAll();
            if (!f.upgraded && f.received.contains("\r\n\r\n") &&
                f.received.startsWith("HTTP/1.1 101")) {
                f.upgraded = true;
                f.received.remove(0, f.received.indexOf("\r\n\r\n") + 4);
                if (kind == u"unread")
                    s->write(clientFrame(1, hello));
                else if (kind == u"slow-follower")
                    s->write(clientFrame(1, QByteArray(hello).replace("}", R"(,"acks":true})")));
                else if (kind == u"rotation")
                    s->write(clientFrame(1, nextGuess()));
                pump(f);
            }
            if (kind == u"rotation" && f.upgraded) {
                if (f.received.contains("\"refused\""))
                    ++refused;
                else if (f.received.contains("\"wait\""))
                    ++waits;
                else if (f.received.contains("\"welcome\""))
                    ++found;
                else
                    return;
                f.received.clear();
                s->abort();
            }
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [&, &f = f] {
            ++f.closes;
            // Reopened at once, as an attacker would; in the event loop's next turn.
            QTimer::singleShot(0, f.socket.get(), [&, &f = f] { open(f); });
        });
        s->connectToHost(QHostAddress::LocalHost, port);
        if (f.socket)
            f.socket.release()->deleteLater();
        f.socket = std::move(socket);
    };
    for (FloodSocket& f : sockets)
        open(f);

    // Slowloris: a header byte every second. The slow follower: 4 KB every half second.
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (FloodSocket& f : sockets) {
            QTcpSocket* s = f.socket.get();
            if (kind == u"slowloris" && s->state() == QAbstractSocket::ConnectedState)
                s->write("X");
            if (kind == u"slow-follower" && f.upgraded) {
                f.received += s->read(4096);
                // Frames of pages: count them and note the turn of the last one whole.
                for (;;) {
                    if (f.received.size() < 2)
                        break;
                    qint64 length = uchar(f.received[1]) & 0x7f;
                    qsizetype header = 2;
                    if (length == 126) {
                        if (f.received.size() < 4)
                            break;
                        length = qFromBigEndian<quint16>(f.received.constData() + 2);
                        header = 4;
                    } else if (length == 127) {
                        if (f.received.size() < 10)
                            break;
                        length = qint64(qFromBigEndian<quint64>(f.received.constData() + 2));
                        header = 10;
                    }
                    if (f.received.size() < header + length)
                        break;
                    const QJsonObject message =
                        QJsonDocument::fromJson(f.received.mid(header, length)).object();
                    const QString song = message.value(QStringLiteral("song")).toString();
                    if (song.startsWith(QLatin1String("turn "))) {
                        ++pages;
                        lastTurn = song.mid(5).toInt();
                    }
                    // As the follower page does: each page is acknowledged once it has come.
                    if (message.value(QStringLiteral("type")).toString() == u"page")
                        s->write(clientFrame(1, R"({"type":"ack"})"));
                    f.received.remove(0, header + length);
                }
            }
        }
    });
    trickle.start(kind == u"slow-follower" ? 500 : 1000);
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    qint64 closes = 0;
    for (const FloodSocket& f : sockets)
        closes += f.closes;
    std::printf("sockets %d, closed by the leader %lld, sent %.1f MB, refused %lld, waits %lld, "
                "found %lld, pages %lld, last turn %d\n",
                count, static_cast<long long>(closes), double(sentBytes) / 1e6,
                static_cast<long long>(refused), static_cast<long long>(waits),
                static_cast<long long>(found), static_cast<long long>(pages), lastTurn);
    return 0;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

} // namespace

// A song of ten pages, each taller than the window.
QString tenPages(int song) {
    QString source;
    for (int page = 0; page < 10; ++page) {
        if (page > 0)
            source += QStringLiteral("[nextpage]\n");
        source += QStringLiteral("{comment:Song %1, page %2}\n").arg(song).arg(page + 1);
        for (int line = 0; line < 8; ++line)
            source +=
                QStringLiteral("[C][G/B][Am|G][F][Dm7][G7|C]\nthe words of line %1\n").arg(line);
    }
    return source;
}

int runWindow() {
    const auto services = BenchWindow::startEmpty();
    const QString playlistId = QStringLiteral("bench-set");
    BenchWindow::createPlaylist(*services, playlistId, 40, tenPages);
    BenchWindow::Window shown(*services);
    if (!shown.isLoaded())
        return 2;
    QQuickWindow* window = shown.window();
    window->resize(1200, 778);
    shown.navigator().replace(
        RouteName::viewPlaylistSong,
        QVariantMap{{QStringLiteral("songId"), QStringLiteral("bench-song-0")},
                    {QStringLiteral("playlistId"), playlistId}});
    if (!BenchWindow::waitFor([&] {
            auto* viewer = shown.current<ViewSong>();
            return viewer && viewer->sheet()->pageCount() == 10 && !shown.isBusy();
        }))
        return 3;
    auto* sharing = QQmlEngine::contextForObject(window)->engine()->singletonInstance<Sharing*>(
        qmlTypeId("Verlume.Screens", 1, 0, "Sharing"));
    if (!sharing || !sharing->start())
        return 4;
    ShareServer& server = sharing->server();

    std::printf("page key to the next frame in the sharing window, 1200x778, a key every 150 ms "
                "for %d s per flood:\n",
                floodSeconds);
    bool held = true;
    for (const QString& kind : QStringList{QStringLiteral("none")} + floodKinds) {
        BenchWindow::waitFor([] { return false; }, 500);
        const double before = residentMegabytes();
        double peak = before;
        QProcess flood;
        flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (kind != u"none")
            flood.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--flood"), kind, QString::number(server.port()),
                         server.code(), QString::number(floodSeconds)});
        std::vector<double> keys;
        QElapsedTimer span;
        span.start();
        while (span.elapsed() < floodSeconds * 1000) {
            BenchWindow::waitFor([] { return false; }, 150);
            bool drawn = false;
            const QMetaObject::Connection onFrame = QObject::connect(
                window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(window, Qt::Key_PageDown);
            BenchWindow::waitFor([&drawn] { return drawn; }, 2000);
            QObject::disconnect(onFrame);
            keys.push_back(drawn ? double(clock.nsecsElapsed()) / 1e6 : 2000.0);
            peak = std::max(peak, residentMegabytes());
        }
        BenchWindow::waitFor([&flood] { return flood.state() == QProcess::NotRunning; }, 10000);
        const double median = percentile(keys, 0.5);
        std::printf("  %-13s key -> frame median %.1f ms, worst %.1f ms (%zu keys), peak memory "
                    "growth %.1f MB\n",
                    qPrintable(kind), median, percentile(keys, 1.0), keys.size(), peak - before);
        held = held && median < 50 && peak - before < 50;
    }
    std::printf("floods held in the window (median < 50 ms, growth < 50 MB): %s\n",
                held ? "yes" : "NO");
    sharing->stop();
    return held ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "--window") == 0) {
        QGuiApplication app(argc, argv);
        return runWindow();
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--followers"))
        return runFollowers(quint16(args[2].toUInt()), args[3], args[4].toInt());
    if (args.size() == 6 && args[1] == QLatin1String("--flood"))
        return runFlood(args[2], quint16(args[3].toUInt()), args[4], args[5].toInt());

    const double memoryBefore = residentMegabytes();
    ShareServer server;
    if (!server.start(0)) {
        std::fprintf(stderr, "no port\n");
        return 1;
    }
    server.publish(turnPage(-1));

    QProcess band;
    band.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    band.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--followers"), QString::number(server.port()), server.code(),
                QString::number(turns)});

    runFor(20000, [&] { return server.followerCount() == followers; });
    if (server.followerCount() != followers) {
        std::fprintf(stderr, "only %d followers connected\n", server.followerCount());
        return 1;
    }

    // Idle, all connected.
    const double cpuBefore = cpuSeconds();
    const qint64 idleStart = monotonicNs();
    runFor(idleSeconds * 1000);
    const double idleCpu = (cpuSeconds() - cpuBefore) / (double(monotonicNs() - idleStart) / 1e9);

    // The turns, one every 50 ms as a quick player would.
    std::vector<qint64> sentAt(turns, 0);
    int turn = 0;
    QTimer turner;
    QObject::connect(&turner, &QTimer::timeout, &app, [&] {
        if (turn == turns) {
            turner.stop();
            return;
        }
        sentAt[size_t(turn)] = monotonicNs();
        server.publish(turnPage(turn));
        ++turn;
    });
    turner.start(turnGapMs);
    runFor(turns * turnGapMs + 30000, [&] { return band.state() == QProcess::NotRunning; });
    const double memoryAfter = residentMegabytes();

    std::vector<double> latencies;
    const QList<QByteArray> lines = band.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 2)
            continue;
        const int t = fields[0].toInt();
        if (t >= 0 && t < turns)
            latencies.push_back(double(fields[1].toLongLong() - sentAt[size_t(t)]) / 1e6);
    }

    // The floods, each against the leader with the band gone.
    std::printf("floods, %d s each, a turn every %d ms:\n", floodSeconds, turnGapMs);
    bool floodsHeld = true;
    int floodTurn = 1000;
    for (const QString& kind : floodKinds) {
        runFor(500);
        const double before = residentMegabytes();
        double peak = before;
        QProcess flood;
        flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        flood.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--flood"), kind, QString::number(server.port()), server.code(),
                     QString::number(floodSeconds)});
        std::vector<double> delays;
        qint64 expected = monotonicNs() + 10'000'000;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, &app, [&] {
            const qint64 at = monotonicNs();
            delays.push_back(std::max<double>(0, double(at - expected) / 1e6));
            expected = at + 10'000'000;
            peak = std::max(peak, residentMegabytes());
        });
        probe.start(10);
        QTimer floodTurner;
        QObject::connect(&floodTurner, &QTimer::timeout, &app,
                         [&] { server.publish(turnPage(floodTurn++)); });
        floodTurner.start(turnGapMs);
        // A player joins two seconds in.
        double joinMs = -1;
        QWebSocket joiner;
        qint64 joinStart = 0;
        QObject::connect(&joiner, &QWebSocket::connected, &app, [&] {
            joiner.sendTextMessage(
                QStringLiteral(R"({"type":"hello","code":"%1"})").arg(server.code()));
        });
        QObject::connect(&joiner, &QWebSocket::textMessageReceived, &app, [&](const QString& text) {
            if (joinMs < 0 && text.contains(QLatin1String("\"welcome\"")))
                joinMs = double(monotonicNs() - joinStart) / 1e6;
        });
        QTimer::singleShot(2000, &app, [&] {
            joinStart = monotonicNs();
            joiner.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.port())));
        });
        runFor(floodSeconds * 1000 + 10000, [&] { return flood.state() == QProcess::NotRunning; });
        probe.stop();
        floodTurner.stop();
        joiner.close();
        const QByteArray counts = flood.readAllStandardOutput().trimmed();
        const double growth = peak - before;
        const double median = delays.empty() ? 0 : percentile(delays, 0.5);
        std::printf("  %-13s peak memory growth %6.1f MB, event-loop delay median %.2f ms, "
                    "p99 %.2f ms, worst %.2f ms, join %s; flood: %s (last turn sent %d)\n",
                    qPrintable(kind), growth, median, delays.empty() ? 0 : percentile(delays, 0.99),
                    delays.empty() ? 0 : percentile(delays, 1.0),
                    joinMs < 0 ? "FAILED"
                               : qPrintable(QStringLiteral("%1 ms").arg(joinMs, 0, 'f', 1)),
                    counts.constData(), floodTurn - 1);
        floodsHeld = floodsHeld && growth < 50 && median < 50 && joinMs >= 0;
    }
    std::printf("floods held (growth < 50 MB, median delay < 50 ms, a player joins): %s\n",
                floodsHeld ? "yes" : "NO");
    server.stop();

    std::printf("followers: %d, turns: %d, pages received: %zu of %d\n", followers, turns,
                latencies.size(), followers * turns);
    if (latencies.empty())
        return 1;
    std::printf("page turn -> received by each follower: median %.2f ms, p99 %.2f ms, "
                "worst %.2f ms (target: median <= 20, worst <= 100)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99),
                percentile(latencies, 1.0));
    std::printf(
        "leader CPU with %d idle followers: %.3f %% of one core over %d s (target <= 1 %%)\n",
        followers, idleCpu * 100, idleSeconds);
    std::printf("leader memory growth: %.1f MB (%.1f -> %.1f MB resident; target <= 20 MB)\n",
                memoryAfter - memoryBefore, memoryBefore, memoryAfter);
    return latencies.size() == size_t(followers * turns) && floodsHeld ? 0 : 1;
}
