/*
 * Serves a small web page over HTTP and pushes the current shared page over WebSockets to the
 * followers that gave the right code. The HTTP front answers the fixed paths and lets upgrades
 * through; takeWebSockets then holds each socket as a follower not yet accepted. Its messages go
 * through onMessage to hello, which checks the code and accepts or refuses. From then on publish
 * and shift changes send it the page in its own shift, built once per shift and cached. start
 * opens a session with a fresh code, and stop ends it and tells the accepted followers.
 */
#include "share/share_server.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

// Counts only: never an address, a code or a song.
Q_LOGGING_CATEGORY(lcShare, "verlume.share")

namespace {

using Status = QHttpServerResponder::StatusCode;

// Everything comes from this origin; nothing may frame, embed or post elsewhere.
const QByteArray contentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

struct Asset {
    const char* path;
    const char* resource;
    const char* type;
};

// The constructor of ShareHttpFront loads the bodies in this order and handleRequest uses one
// index for both lists, so an entry's position here is also its position in m_bodies.
const Asset assets[] = {
    {"/", ":/share/page/index.html", "text/html; charset=utf-8"},
    {"/follow.js", ":/share/page/follow.js", "text/javascript; charset=utf-8"},
    {"/follow.css", ":/share/page/follow.css", "text/css; charset=utf-8"},
};

// A resource that cannot be opened gives an empty array, so the bodies still line up with the
// assets.
QByteArray resourceBytes(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void respond(QHttpServerResponder&& responder, const QByteArray& body, const QByteArray& type,
             Status status) {
    responder.write(body,
                    {{"Content-Type", type},
                     {"Content-Security-Policy", contentSecurityPolicy},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"},
                     {"X-Frame-Options", "DENY"}},
                    status);
}

// The smallest message a follower gets: typed("stopped") is {"type":"stopped"}.
QByteArray typed(const char* type) {
    return QJsonDocument(QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}})
        .toJson(QJsonDocument::Compact);
}

// One key for the IPv4 and the IPv4-mapped IPv6 form of an address.
QString addressKey(const QHostAddress& address) {
    // An IPv4 peer can show up in mapped form on a socket that takes both IP versions. Folded into
    // one key, a device has a single record of wrong codes.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

// Qt's HTTP server with our own dispatch: three fixed answers and nothing else. WebSocket
// upgrades are handed to the server before they reach here.
class ShareHttpFront : public QAbstractHttpServer {
public:
    explicit ShareHttpFront(ShareServer& owner)
        : m_owner(owner) {
        for (const Asset& asset : assets)
            m_bodies.append(resourceBytes(asset.resource));
        connect(this, &QAbstractHttpServer::newWebSocketConnection, &owner,
                &ShareServer::takeWebSockets);
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        // Qt asks about a WebSocket upgrade here: true hands the connection to its WebSocket
        // server untouched, false answers 404. Only the page's own socket path is upgraded.
        if (isWebSocketUpgrade(request))
            return request.method() == QHttpServerRequest::Method::Get &&
                   request.url().path() == QLatin1String("/ws") &&
                   request.url().query().isEmpty() && fromOwnPage(request, *socket);
        // The path must match exactly and carry no query; any other method, path or query ends in
        // the 404 below.
        if (request.method() == QHttpServerRequest::Method::Get &&
            request.url().query().isEmpty()) {
            const QString path = request.url().path();
            for (qsizetype i = 0; i < std::size(assets); ++i) {
                if (path == QLatin1String(assets[i].path)) {
                    respond(makeResponder(request, socket), m_bodies[i], assets[i].type,
                            Status::Ok);
                    return true;
                }
            }
        }
        missingHandler(request, socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        respond(makeResponder(request, socket), QByteArrayLiteral("Not Found"),
                "text/plain; charset=utf-8", Status::NotFound);
    }

private:
    static bool isWebSocketUpgrade(const QHttpServerRequest& request) {
        // The Connection header may be a list such as "keep-alive, Upgrade", so it is searched and
        // not compared whole.
        return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
               request.value("connection").toLower().contains("upgrade");
    }

    // A browser names the site of the page that opens a socket: only the page this server gave
    // out, at the address and port the request came to, may follow. A page of another site open
    // in a player's browser must not. Clients that are not browsers name none; the code alone
    // lets them in.
    static bool fromOwnPage(const QHttpServerRequest& request, const QTcpSocket& socket) {
        const QByteArray origin = request.value("origin");
        if (origin.isEmpty())
            return true;
        // An origin is only scheme, host and port, so a path or user info rules it out. Browsers
        // leave out the default port, hence 80 when none is given. The tolerant comparison lets an
        // IPv4 host equal a local address in mapped form; a host given by name is no address and
        // does not match.
        const QUrl url(QString::fromLatin1(origin), QUrl::StrictMode);
        return url.isValid() && url.scheme() == QLatin1String("http") && url.path().isEmpty() &&
               url.userInfo().isEmpty() && url.port(80) == socket.localPort() &&
               QHostAddress(url.host())
                   .isEqual(socket.localAddress(), QHostAddress::TolerantConversion);
    }

    ShareServer& m_owner;
    QList<QByteArray> m_bodies;
};

ShareServer::ShareServer(QObject* parent)
    : QObject(parent) {
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
}

ShareServer::~ShareServer() {
    stop();
}

// A running session is stopped first, so a second start always means a new code and new followers.
// On failure the server stays stopped, and the listener goes with the front that is its parent.
bool ShareServer::start(quint16 preferredPort) {
    stop();
    auto front = std::make_unique<ShareHttpFront>(*this);
    auto* listener = new QTcpServer(front.get());
    // Port 0 takes any free port.
    const int first = preferredPort;
    // The port is an int because a quint16 would wrap from 65535 to 0 and keep the loop going.
    // From 65534 only 65534 and 65535 are tried, however many attempts are allowed. Port 0 gets
    // one attempt, whatever comes of it.
    for (int port = first; port < first + portAttempts && port <= 65535; ++port) {
        if (listener->listen(QHostAddress::Any, quint16(port)) || first == 0)
            break;
    }
    if (!listener->isListening()) {
        qCWarning(lcShare) << "no free port from" << first;
        return false;
    }
    front->bind(listener);
    // Set only once the listener works: stop and takeWebSockets take a non-null m_front to mean
    // that a session is running.
    m_front = std::move(front);
    m_listener = listener;
    m_port = listener->serverPort();
    // The draw is from 0 to 999999 and padded to six digits, so 42 becomes "000042"; the code has
    // to stay a string to keep its zeros.
    m_code =
        QString::number(QRandomGenerator::system()->bounded(1'000'000)).rightJustified(6, u'0');
    m_attempts.clear();
    m_refusedCount = 0;
    m_servedCount = 0;
    qCInfo(lcShare) << "sharing on port" << m_port;
    emit runningChanged();
    return true;
}

void ShareServer::stop() {
    if (!m_front)
        return;
    // Emptied before any socket is closed, so followerCount is already 0 for whoever handles the
    // signals below.
    const auto followers = std::exchange(m_followers, {});
    const QByteArray stopped = typed("stopped");
    for (const Follower& follower : followers) {
        QWebSocket* socket = follower.socket;
        // Cuts the message and disconnect handlers, so neither onMessage nor drop runs for this
        // socket again. The hello timer has the socket as its context and may still fire, but
        // finds no entry.
        socket->disconnect(this);
        if (follower.accepted)
            socket->sendTextMessage(QString::fromUtf8(stopped));
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("stopped"));
        socket->flush();
        // Gone once the close handshake ends, or soon in any case.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // With the socket as context, the timer does nothing if the socket is gone by then.
        QTimer::singleShot(2000, socket, &QObject::deleteLater);
    }
    // The front owns the listener, so the listener is closed and its pointer cleared before the
    // front is destroyed.
    m_listener->close();
    m_listener = nullptr;
    m_front.reset();
    m_code.clear();
    m_port = 0;
    // Only the built messages go; m_page stays, and the next session starts with it.
    m_messages.clear();
    m_attempts.clear();
    qCInfo(lcShare) << "sharing stopped; followers served" << m_servedCount << "refused"
                    << m_refusedCount;
    emit runningChanged();
    if (!followers.isEmpty())
        emit followerCountChanged();
}

// m_followers also holds sockets that have not given the code yet, so its size is not this count.
int ShareServer::followerCount() const {
    return int(std::count_if(m_followers.cbegin(), m_followers.cend(),
                             [](const Follower& f) { return f.accepted; }));
}

// An empty expected code matches nothing, not even an empty guess, so no guess fits once stop has
// cleared the code. A guess one digit short of six fails by length alone: 6 ^ 5 is 3, not 0.
bool ShareServer::codesMatch(const QString& expected, const QString& given) {
    const QByteArray a = expected.toUtf8();
    const QByteArray b = given.toUtf8();
    // Every byte of the expected code is looked at whatever the guess, and the guess's length
    // only enters the result, never the loop.
    unsigned difference = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= unsigned(uchar(a[i]) ^ uchar(i < b.size() ? b[i] : 0));
    return difference == 0 && !a.isEmpty();
}

// The page is stored even when nobody follows, because hello sends it to each newcomer. The cache
// must be emptied before the loop, or followers would get the old page again.
void ShareServer::publish(const SharedPage& page) {
    if (page == m_page)
        return;
    m_page = page;
    m_messages.clear();
    for (Follower& follower : m_followers) {
        if (follower.accepted)
            send(follower);
    }
}

// Followers with the same shift share one built message: ten at shift 0 and two at shift 2 cost
// two builds per page.
QByteArray ShareServer::messageFor(int shift) {
    auto it = m_messages.find(shift);
    if (it == m_messages.end())
        it = m_messages.insert(shift, sharedPageMessage(m_page, shift));
    return *it;
}

void ShareServer::send(Follower& follower) {
    follower.socket->sendTextMessage(QString::fromUtf8(messageFor(follower.shift)));
}

// Takes every pending connection in one go. The server becomes the socket's parent, so a socket
// not deleted earlier goes with it.
void ShareServer::takeWebSockets() {
    while (m_front && m_front->hasPendingWebSocketConnections()) {
        QWebSocket* socket = m_front->nextPendingWebSocketConnection().release();
        socket->setParent(this);
        // Only sockets still to be accepted count here: with ten held and three accepted, seven
        // are waiting. Accepted followers have their own limit in hello.
        const bool waiting = m_followers.size() - followerCount() >= maxFollowers;
        if (socket->requestUrl().path() != QLatin1String("/ws") || waiting) {
            // Another path, or too many connections that have not said who they are.
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        // A follower only ever sends a code or a shift.
        socket->setMaxAllowedIncomingMessageSize(1024);
        socket->setMaxAllowedIncomingFrameSize(1024);
        m_followers.insert(socket, {socket, addressKey(socket->peerAddress())});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& message) { onMessage(socket, message); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
        // Closes a socket that has not been accepted in time, which keeps silent connections from
        // using up the waiting places.
        QTimer::singleShot(helloTimeoutMs, socket, [this, socket] {
            const auto it = m_followers.constFind(socket);
            if (it != m_followers.cend() && !it->accepted)
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        });
    }
}

// Text that is not a JSON object gives an empty type and is ignored. So are a hello from a
// follower already accepted and a shift from one that is not.
void ShareServer::onMessage(QWebSocket* socket, const QString& text) {
    const auto it = m_followers.find(socket);
    if (it == m_followers.end())
        return;
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("hello") && !it->accepted) {
        hello(*it, message);
    } else if (type == QLatin1String("shift") && it->accepted) {
        // A missing or non-numeric shift counts as 0. Clamping comes before the comparison, so
        // asking again for more than the maximum sends nothing new.
        const int shift = std::clamp(message.value(QStringLiteral("shift")).toInt(),
                                     minFollowerShift, maxFollowerShift);
        if (shift != it->shift) {
            it->shift = shift;
            send(*it);
        }
    }
}

// The order of the checks matters: a running wait comes first and turns away even the right code,
// and only someone with the right code learns that the session is full.
void ShareServer::hello(Follower& follower, const QJsonObject& message) {
    const qint64 at = now();
    Attempts& attempts = m_attempts[follower.address];
    if (attempts.waitUntil > at) {
        // Rounds up, so that a follower who waits the stated time is not too early: 1 ms left
        // gives 1 second, 1001 ms give 2.
        const qint64 seconds = (attempts.waitUntil - at + 999) / 1000;
        refuse(follower, QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("wait")},
                                                   {QStringLiteral("seconds"), seconds}})
                             .toJson(QJsonDocument::Compact));
        return;
    }
    if (!codesMatch(m_code, message.value(QStringLiteral("code")).toString())) {
        // Wrong codes as old as the window or older no longer count. The one that reaches the
        // limit is still answered with "refused"; later tries get "wait". The list is cleared
        // then, so counting starts afresh after the wait.
        attempts.wrongAt.removeIf([at](qint64 t) { return at - t >= wrongCodeWindowMs; });
        attempts.wrongAt.append(at);
        if (attempts.wrongAt.size() >= maxWrongCodes) {
            attempts.wrongAt.clear();
            attempts.waitUntil = at + waitMs;
        }
        refuse(follower, typed("refused"));
        return;
    }
    if (followerCount() >= maxFollowers) {
        refuse(follower, typed("full"));
        return;
    }
    // Keeps the map small by dropping a record without wrong codes. Earlier wrong codes stay on
    // record despite the right one. The reference `attempts` must not be used after this.
    if (attempts.wrongAt.isEmpty())
        m_attempts.remove(follower.address);
    follower.accepted = true;
    follower.shift = std::clamp(message.value(QStringLiteral("shift")).toInt(), minFollowerShift,
                                maxFollowerShift);
    ++m_servedCount;
    // The welcome goes out before the first page, so a follower knows it was let in before any
    // content comes.
    follower.socket->sendTextMessage(QString::fromUtf8(typed("welcome")));
    send(follower);
    qCInfo(lcShare) << "followers" << followerCount();
    emit followerCountChanged();
}

// The message must be sent before the close, which ends sending. The entry stays in m_followers,
// still not accepted, until the socket's disconnect reaches drop.
void ShareServer::refuse(Follower& follower, const QByteArray& message) {
    ++m_refusedCount;
    follower.socket->sendTextMessage(QString::fromUtf8(message));
    follower.socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void ShareServer::drop(QWebSocket* socket) {
    const auto it = m_followers.find(socket);
    if (it == m_followers.end())
        return;
    const bool wasAccepted = it->accepted;
    m_followers.erase(it);
    // Deleted later and not at once, because this runs inside the socket's own signal.
    socket->deleteLater();
    // A socket that was never accepted was not in the count, so its going changes nothing to
    // announce.
    if (wasAccepted) {
        qCInfo(lcShare) << "followers" << followerCount();
        emit followerCountChanged();
    }
}
