#pragma once

#include "share/shared_page.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QTcpServer;
class QTcpSocket;

// Serves the leader's current page to browsers on the local network while sharing is on.
//
// One port answers four things only: the follower page, its script, its style (all built into
// the program) and the WebSocket at /ws over which the page is pushed. Every other request is a
// bare 404. HTTP and the WebSocket protocol are handled here on plain TCP sockets, so that every
// byte a device may make the leader hold has a limit: the band's network is not trusted.
//
// A follower proves itself with the eight-digit code of this sharing in its first message. Wrong
// codes are limited per address and, since an address costs an attacker nothing, for all
// addresses together, with a wait that doubles while guessing goes on. At most `maxFollowers`
// are served at once; a follower who gave the code never loses its place to connections that
// have not.
//
// Each follower may ask for its own key shift on top of the leader's, its own capo and its own
// notation, and for chord diagrams; the server writes its chords with the application's own
// rules, spelling and voicings, so the browser needs no copy of them.
class ShareServer : public QObject {
    Q_OBJECT

public:
    static constexpr int maxFollowers = 32;
    static constexpr int codeDigits = 8;
    // How far past the asked-for port a taken one is looked for.
    static constexpr int portAttempts = 20;

    // Every bound the server keeps. Tests shorten the times.
    struct Limits {
        // A request's head (request line and headers), and the time it may take to arrive.
        int maxHeaderBytes = 8 * 1024;
        int requestTimeoutMs = 5'000;
        // From the upgrade to the code.
        int helloTimeoutMs = 5'000;
        // A follower only ever sends a code, how it reads the page or that it has drawn a page.
        int maxMessageBytes = 1024;
        // Messages (pings included) a connection may send: a burst, refilled at a steady rate.
        int messageBurst = 20;
        int messagesPerSecond = 10;
        // Connections that have not given the code yet (HTTP requests included).
        int maxPendingPerAddress = 8;
        int maxPending = 64;
        // A page is written only while less than this is still waiting to leave; otherwise the
        // newest page waits in its place. A connection holding more is closed.
        qint64 queueBytes = 64 * 1024;
        qint64 maxQueueBytes = 512 * 1024;
        // A follower whose waiting page could not leave for this long reads nothing: dropped.
        int stalledMs = 20'000;
        // Wrong codes: per address, then for everyone together, with a wait that doubles each
        // time the shared budget runs out (up to maxWaitMs) and is forgotten after a quiet hour.
        int wrongPerAddress = 5;
        int wrongForAll = 30;
        qint64 wrongWindowMs = 60'000;
        qint64 waitMs = 60'000;
        qint64 maxWaitMs = 16 * 60'000;
        qint64 quietMs = 60 * 60'000;
    };

    explicit ShareServer(QObject* parent = nullptr);
    ~ShareServer() override;

    void setLimits(const Limits& limits) { m_limits = limits; }
    const Limits& limits() const { return m_limits; }

    // Opens the port (the first free one from `preferredPort`; 0 for any). `code` keeps a code
    // given out before; an empty or malformed one makes a fresh code. Returns false, and stays
    // stopped, when no port could be opened. Restarts a running sharing.
    bool start(quint16 preferredPort, const QString& code = {});
    // Tells every follower that sharing has ended, closes them and the port.
    void stop();
    // A fresh code while sharing: every follower is told to enter the new one.
    void renewCode();
    bool isRunning() const { return m_listener != nullptr; }
    quint16 port() const { return m_port; }
    QString code() const { return m_code; }
    int followerCount() const { return m_followerCount; }
    // Open connections of any kind, and the bytes the server holds for them (queued to send
    // and received but not yet used): what a flood could make grow.
    int connectionCount() const { return int(m_connections.size()); }
    qint64 bufferedBytes() const;

    const SharedPage& page() const { return m_page; }
    // The leader's page changed: sent to every follower with the code, or kept as the one to
    // send next to a follower that has not read the last one yet.
    void publish(const SharedPage& page);

    // Milliseconds on a monotonic clock; tests move time instead of waiting a minute.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The comparison a guess gets: as long for every guess of any length.
    static bool codesMatch(const QString& expected, const QString& given);
    static bool isWellFormedCode(const QString& code);
    // Raises the process's soft limit of open descriptors towards its hard limit; returns the
    // soft limit in force.
    static int raiseDescriptorLimit();

signals:
    void runningChanged();
    void followerCountChanged();

private:
    enum class State { Request, Upgraded, Following, Closing };
    struct Connection {
        QTcpSocket* socket = nullptr;
        QString address;
        State state = State::Request;
        qint64 openedAt = 0;
        quint64 order = 0;
        // Bytes received and not yet used; a message's fragments so far.
        QByteArray input;
        QByteArray message;
        bool inMessage = false;
        double tokens = 0;
        qint64 tokensAt = 0;
        FollowerView view;
        bool pagePending = false;
        qint64 pendingSince = 0;
        // The follower tells when it has drawn each page (its hello asks for that).
        bool acks = false;
        int unacknowledged = 0;
    };
    struct Attempts {
        QList<qint64> wrongAt;
        qint64 waitUntil = 0;
    };

    void takeConnections();
    void makeRoomFor(const QString& address);
    void onReadyRead(QTcpSocket* socket);
    void onBytesWritten(QTcpSocket* socket);
    void readRequest(Connection& connection);
    void answerRequest(Connection& connection, const QByteArray& head);
    void readFrames(Connection& connection);
    bool takeToken(Connection& connection);
    void onMessage(Connection& connection, const QByteArray& text);
    void hello(Connection& connection, const QJsonObject& message);
    // A refusal the page shows, then the end of the connection.
    void refuse(Connection& connection, const QByteArray& message);
    void sendFrame(Connection& connection, int opcode, const QByteArray& payload);
    void sendText(Connection& connection, const QByteArray& text) {
        sendFrame(connection, 1, text);
    }
    // Closes with a WebSocket close frame, waiting briefly for it to leave.
    void closeSocket(Connection& connection, quint16 code, const QByteArray& reason = {});
    // Writes an HTTP answer and closes after it.
    void respond(Connection& connection, int status, const QByteArray& body, const QByteArray& type,
                 const QByteArray& extraHeaders = {});
    // Gone at once: no goodbye, the descriptor free now.
    void abort(QTcpSocket* socket);
    void forget(QTcpSocket* socket);
    void offerPage(Connection& connection);
    void sweep();
    bool checkWrongCodeWait(Connection& connection, qint64 at);
    void countWrongCode(const QString& address, qint64 at);
    QByteArray messageFor(const FollowerView& view);
    qint64 now() const { return m_clock(); }

    Limits m_limits;
    QTcpServer* m_listener = nullptr;
    quint16 m_port = 0;
    QString m_code;
    // Codes of earlier sharings of this run: a follower still holding one is told that sharing
    // has been renewed, not that its code is wrong.
    QStringList m_retiredCodes;
    SharedPage m_page;
    // The page's message for each way followers read it, built once per change, and the
    // diagrams of each, which stay while the song does.
    QHash<int, QByteArray> m_messages;
    QHash<int, QJsonObject> m_diagrams;
    QHash<QTcpSocket*, Connection> m_connections;
    int m_followerCount = 0;
    quint64 m_nextOrder = 0;
    QHash<QString, Attempts> m_attempts;
    // Addresses let in with the current code.
    QSet<QString> m_admitted;
    // Wrong codes of every address, for the shared budget.
    QList<qint64> m_wrongAt;
    qint64 m_waitUntil = 0;
    qint64 m_nextWaitMs = 0;
    qint64 m_lastWrongAt = 0;
    QTimer m_sweep;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
    // Counts for the log; nothing about who.
    int m_refusedCount = 0;
    int m_servedCount = 0;
    int m_droppedCount = 0;
};
