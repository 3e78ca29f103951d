// Sharing with a full band: 32 WebSocket followers on loopback, in a second process so that the
// leader's figures are its own.
//
//   page turn → received:  from the leader's publish of a new page (the message built and sent
//                          to each follower) to its arrival at each of the 32 followers
//   idle CPU:              the leader's CPU time over 10 s with 32 followers connected
//   memory growth:         the leader's resident memory after the turns, minus before sharing
//
// Run without arguments. With "--followers <port> <code> <turns>" it is the followers' process.

#include "share/share_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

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
        raw->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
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

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--followers"))
        return runFollowers(quint16(args[2].toUInt()), args[3], args[4].toInt());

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
    return latencies.size() == size_t(followers * turns) ? 0 : 1;
}
