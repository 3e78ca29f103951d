#pragma once

#include "share/shared_page.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWebSocket;
class QTcpServer;
class ShareHttpFront;

// Serves the leader's current page to browsers on the local network while sharing is on.
//
// One port answers four things only: the follower page, its script, its style (all built into
// the program) and the WebSocket at /ws over which the page is pushed. Every other request is a
// bare 404. A follower proves itself with the six-digit code of this sharing in its first
// message; a wrong code closes the connection, and five wrong codes from one address within a
// minute make that address wait a minute. At most `maxFollowers` are served at once.
//
// Each follower may ask for its own key shift on top of the leader's; the server transposes
// its chords with the application's own rule, so the browser never needs a copy of it.
class ShareServer : public QObject {
    Q_OBJECT

public:
    static constexpr int maxFollowers = 32;
    static constexpr int maxWrongCodes = 5;
    static constexpr qint64 wrongCodeWindowMs = 60'000;
    static constexpr qint64 waitMs = 60'000;
    // A connection that has not given a code by then is closed.
    static constexpr int helloTimeoutMs = 10'000;
    // How far past the asked-for port a taken one is looked for.
    static constexpr int portAttempts = 20;

    explicit ShareServer(QObject* parent = nullptr);
    ~ShareServer() override;

    // Opens the port (the first free one from `preferredPort`; 0 for any) with a fresh code.
    // Returns false, and stays stopped, when no port could be opened. Restarts a running sharing.
    bool start(quint16 preferredPort);
    // Tells every follower that sharing has ended, closes them and the port.
    void stop();
    bool isRunning() const { return m_listener != nullptr; }
    quint16 port() const { return m_port; }
    QString code() const { return m_code; }
    int followerCount() const;

    const SharedPage& page() const { return m_page; }
    // The leader's page changed: pushed at once to every follower with the code.
    void publish(const SharedPage& page);

    // Milliseconds on a monotonic clock; tests move time instead of waiting a minute.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The comparison a guess gets: as long for every guess of any length.
    static bool codesMatch(const QString& expected, const QString& given);

signals:
    void runningChanged();
    void followerCountChanged();

private:
    friend class ShareHttpFront;

    struct Follower {
        QWebSocket* socket = nullptr;
        QString address;
        bool accepted = false;
        int shift = 0;
    };
    struct Attempts {
        QList<qint64> wrongAt;
        qint64 waitUntil = 0;
    };

    void takeWebSockets();
    void onMessage(QWebSocket* socket, const QString& message);
    void hello(Follower& follower, const QJsonObject& message);
    void refuse(Follower& follower, const QByteArray& message);
    void drop(QWebSocket* socket);
    void send(Follower& follower);
    QByteArray messageFor(int shift);
    qint64 now() const { return m_clock(); }

    std::unique_ptr<ShareHttpFront> m_front;
    QTcpServer* m_listener = nullptr;
    quint16 m_port = 0;
    QString m_code;
    SharedPage m_page;
    // The page's message for each follower shift asked for, built once per change.
    QHash<int, QByteArray> m_messages;
    QHash<QWebSocket*, Follower> m_followers;
    QHash<QString, Attempts> m_attempts;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
    // Counts for the log; nothing about who.
    int m_refusedCount = 0;
    int m_servedCount = 0;
};
