#include "share/share_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>

// Counts only: never an address, a code or a song.
Q_LOGGING_CATEGORY(lcShare, "verlume.share")

namespace {

// Everything comes from this origin; nothing may frame, embed or post elsewhere.
const QByteArray securityHeaders =
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
    "connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'\r\n"
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "X-Frame-Options: DENY\r\n";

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

const QByteArray& assetBody(qsizetype index) {
    static const QList<QByteArray> bodies = [] {
        QList<QByteArray> all;
        for (const Asset& asset : assets) {
            QFile file(QString::fromLatin1(asset.resource));
            all.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return all;
    }();
    return bodies[index];
}

// The smallest message a follower gets: typed("stopped") is {"type":"stopped"}.
QByteArray typed(const char* type) {
    return QJsonDocument(QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}})
        .toJson(QJsonDocument::Compact);
}

// One key for the IPv4 and the IPv4-mapped IPv6 form of an address. An IPv6 host picks any
// address of its network's /64 as it likes: the whole /64 is one device here.
QString addressKey(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    Q_IPV6ADDR bytes = address.toIPv6Address();
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 431:
        return "Request Header Fields Too Large";
    }
    return "Error";
}

// A request's head: the request line and its headers, names in lower case.
struct RequestHead {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QHash<QByteArray, QByteArray> headers;

    bool parse(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        if (lines.isEmpty())
            return false;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3)
            return false;
        method = requestLine[0];
        target = requestLine[1];
        version = requestLine[2];
        if (!version.startsWith("HTTP/1."))
            return false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            if (line.isEmpty())
                continue;
            // Folded continuation lines are obsolete and a smuggling risk.
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || line.front() == ' ' || line.front() == '\t')
                return false;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            auto it = headers.find(name);
            if (it == headers.end())
                headers.insert(name, value);
            else
                *it += ", " + value;
        }
        return true;
    }
    QByteArray value(const char* name) const { return headers.value(QByteArray(name)); }
};

bool hasToken(const QByteArray& list, const char* token) {
    for (const QByteArray& part : list.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether `host` (from the Host header or an Origin) is a name or address of this machine.
bool namesThisMachine(const QString& host) {
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    const QString local = QHostInfo::localHostName().toLower();
    if (!local.isEmpty() && (name == local || name == local + QLatin1String(".local")))
        return true;
    const QHostAddress address(name.startsWith(u'[') ? name.mid(1).chopped(1) : name);
    if (address.isNull())
        return false;
    // Looked up again at most every ten seconds: a flood of upgrades must not cost a walk of
    // the interfaces each.
    static QList<QHostAddress> own;
    static QElapsedTimer age;
    if (!age.isValid() || age.hasExpired(10'000)) {
        own = QNetworkInterface::allAddresses();
        age.start();
    }
    return std::any_of(own.cbegin(), own.cend(), [&address](const QHostAddress& a) {
        return a.isEqual(address, QHostAddress::TolerantConversion);
    });
}

// A browser names the site of the page that opens a socket: only the page this server gave out
// may follow, at the address and port the request came to or by a name of this machine that
// the request itself was sent to. A page of another site open in a player's browser must not,
// even one whose name was made to point here. Clients that are not browsers name none; the code
// alone lets them in.
bool fromOwnPage(const RequestHead& request, const QTcpSocket& socket) {
    const QByteArray origin = request.value("origin");
    if (origin.isEmpty())
        return true;
    const QUrl url(QString::fromLatin1(origin), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.path().isEmpty() ||
        !url.userInfo().isEmpty() || url.port(80) != socket.localPort())
        return false;
    if (QHostAddress(url.host()).isEqual(socket.localAddress(), QHostAddress::TolerantConversion))
        return true;
    const QUrl host(QStringLiteral("http://") + QString::fromLatin1(request.value("host")),
                    QUrl::StrictMode);
    return host.isValid() && host.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
           host.port(80) == socket.localPort() && namesThisMachine(url.host());
}

// The WebSocket close codes used here.
constexpr quint16 closeGoingAway = 1001;
constexpr quint16 closeProtocolError = 1002;
constexpr quint16 closeUnsupported = 1003;
constexpr quint16 closeInvalidText = 1007;
constexpr quint16 closePolicy = 1008;
constexpr quint16 closeTooBig = 1009;

} // namespace

ShareServer::ShareServer(QObject* parent)
    : QObject(parent) {
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    connect(&m_sweep, &QTimer::timeout, this, &ShareServer::sweep);
}

ShareServer::~ShareServer() {
    stop();
}

int ShareServer::raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    // Enough for the program and every connection the server allows, many times over; a huge
    // soft limit helps nothing.
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, 8192);
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return int(std::min<rlim_t>(limit.rlim_cur, 1 << 30));
}

bool ShareServer::isWellFormedCode(const QString& code) {
    return code.size() == codeDigits &&
           std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool ShareServer::start(quint16 preferredPort, const QString& code) {
    stop();
    const int descriptors = raiseDescriptorLimit();
    // The server's own connections stay far below what the process may open.
    m_limits.maxPending = std::min(m_limits.maxPending, std::max(4, descriptors / 8));
    auto* listener = new QTcpServer(this);
    // Port 0 takes any free port.
    const int first = preferredPort;
    for (int port = first; port < first + portAttempts && port <= 65535; ++port) {
        if (listener->listen(QHostAddress::Any, quint16(port)) || first == 0)
            break;
    }
    if (!listener->isListening()) {
        qCWarning(lcShare) << "no free port from" << first;
        delete listener;
        return false;
    }
    connect(listener, &QTcpServer::newConnection, this, &ShareServer::takeConnections);
    m_listener = listener;
    m_port = listener->serverPort();
    if (isWellFormedCode(code)) {
        m_code = code;
    } else {
        m_code = QString::number(QRandomGenerator::system()->bounded(100'000'000))
                     .rightJustified(codeDigits, u'0');
        m_admitted.clear();
    }
    m_retiredCodes.removeAll(m_code);
    m_refusedCount = 0;
    m_servedCount = 0;
    m_droppedCount = 0;
    m_sweep.start(250);
    qCInfo(lcShare) << "sharing on port" << m_port;
    emit runningChanged();
    return true;
}

void ShareServer::stop() {
    if (!m_listener)
        return;
    m_sweep.stop();
    const QByteArray stopped = typed("stopped");
    for (QTcpSocket* socket : m_connections.keys()) {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            continue;
        if (it->state == State::Following) {
            sendText(*it, stopped);
            closeSocket(*it, closeGoingAway, "stopped");
        } else if (it->state != State::Closing) {
            abort(socket);
        }
    }
    // The goodbyes still leaving: gone once they have, or soon in any case.
    for (const Connection& connection : std::as_const(m_connections)) {
        QTcpSocket* socket = connection.socket;
        socket->disconnect(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(2000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
    m_connections.clear();
    const bool hadFollowers = m_followerCount > 0;
    m_followerCount = 0;
    m_listener->close();
    m_listener->deleteLater();
    m_listener = nullptr;
    m_retiredCodes.append(m_code);
    while (m_retiredCodes.size() > 8)
        m_retiredCodes.removeFirst();
    m_code.clear();
    m_port = 0;
    m_messages.clear();
    qCInfo(lcShare) << "sharing stopped; followers served" << m_servedCount << "refused"
                    << m_refusedCount << "dropped" << m_droppedCount;
    emit runningChanged();
    if (hadFollowers)
        emit followerCountChanged();
}

void ShareServer::renewCode() {
    if (!isRunning())
        return;
    m_retiredCodes.append(m_code);
    QString fresh;
    do {
        fresh = QString::number(QRandomGenerator::system()->bounded(100'000'000))
                    .rightJustified(codeDigits, u'0');
    } while (m_retiredCodes.contains(fresh));
    m_code = fresh;
    // Whoever had the old code may be the reason for the new one.
    m_admitted.clear();
    const QByteArray renewed = typed("renewed");
    for (Connection& connection : m_connections) {
        if (connection.state == State::Following) {
            sendText(connection, renewed);
            closeSocket(connection, closePolicy, "renewed");
        }
    }
    emit runningChanged();
}

qint64 ShareServer::bufferedBytes() const {
    qint64 total = 0;
    for (const Connection& connection : m_connections) {
        total += connection.socket->bytesToWrite() + connection.socket->bytesAvailable() +
                 connection.input.size() + connection.message.size();
    }
    return total;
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

void ShareServer::publish(const SharedPage& page) {
    if (page == m_page)
        return;
    if (!sameDiagrams(page, m_page))
        m_diagrams.clear();
    m_page = page;
    m_messages.clear();
    for (Connection& connection : m_connections) {
        if (connection.state == State::Following)
            offerPage(connection);
    }
}

QByteArray ShareServer::messageFor(const FollowerView& view) {
    auto it = m_messages.find(view.id());
    if (it == m_messages.end()) {
        // Only the views followers hold now are worth keeping; one that keeps changing its own
        // must not make the leader hold a message for every view there is.
        if (m_messages.size() >= 2 * maxFollowers)
            m_messages.clear();
        const QJsonObject* diagrams = nullptr;
        if (view.diagrams) {
            if (m_diagrams.size() >= 2 * maxFollowers)
                m_diagrams.clear();
            auto kept = m_diagrams.find(view.id());
            if (kept == m_diagrams.end())
                kept = m_diagrams.insert(view.id(), sharedDiagrams(m_page, view));
            diagrams = &*kept;
        }
        it = m_messages.insert(view.id(), sharedPageMessage(m_page, view, diagrams));
    }
    return *it;
}

void ShareServer::offerPage(Connection& connection) {
    // A follower that has not read the last pages gets only the newest once it has: it jumps to
    // where the leader is instead of replaying every turn.
    // One that acknowledges its pages has at most one on its way: a slow link then carries only
    // the page being shown, never a backlog in the network's buffers.
    if (connection.socket->bytesToWrite() >= m_limits.queueBytes ||
        (connection.acks && connection.unacknowledged > 0)) {
        if (!connection.pagePending)
            connection.pendingSince = m_elapsed.elapsed();
        connection.pagePending = true;
        return;
    }
    connection.pagePending = false;
    if (connection.acks)
        ++connection.unacknowledged;
    sendText(connection, messageFor(connection.view));
}

void ShareServer::takeConnections() {
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        socket->setParent(this);
        // Qt reads no more from the network than this until the server has used it.
        socket->setReadBufferSize(16 * 1024);
        const QString address = addressKey(socket->peerAddress());
        makeRoomFor(address);
        Connection connection;
        connection.socket = socket;
        connection.address = address;
        connection.openedAt = m_elapsed.elapsed();
        connection.order = m_nextOrder++;
        connection.tokens = m_limits.messageBurst;
        connection.tokensAt = connection.openedAt;
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket] { onBytesWritten(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        // Bytes may have come with the connection.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// Connections that have not given the code make way for newer ones, oldest first, and first
// those from the same address: a follower is never turned away by sockets that only wait, and
// a device that opens many only pushes out its own.
void ShareServer::makeRoomFor(const QString& address) {
    QHash<QString, int> pendingFrom;
    for (const Connection& c : std::as_const(m_connections)) {
        if (c.state != State::Following)
            ++pendingFrom[c.address];
    }
    // The one to let go among those from `from` (all when empty): one already saying goodbye,
    // then one still sending its request, then one waiting for its code; among those, one from
    // the address holding the most, then the oldest.
    const auto victim = [&](const QString& from) {
        const Connection* chosen = nullptr;
        const auto rank = [&pendingFrom](const Connection& c) {
            const int stage = c.state == State::Closing ? 0 : c.state == State::Request ? 1 : 2;
            return std::tuple{stage, -pendingFrom.value(c.address), c.order};
        };
        for (const Connection& c : std::as_const(m_connections)) {
            if (c.state == State::Following || (!from.isEmpty() && c.address != from))
                continue;
            if (!chosen || rank(c) < rank(*chosen))
                chosen = &c;
        }
        return chosen;
    };
    const auto pendingTotal = [&pendingFrom] {
        int total = 0;
        for (const int n : std::as_const(pendingFrom))
            total += n;
        return total;
    };
    while (pendingFrom.value(address) >= m_limits.maxPendingPerAddress) {
        const Connection* c = victim(address);
        if (!c)
            break;
        --pendingFrom[c->address];
        abort(c->socket);
    }
    while (pendingTotal() >= m_limits.maxPending) {
        const Connection* c = victim({});
        if (!c)
            break;
        --pendingFrom[c->address];
        abort(c->socket);
    }
}

void ShareServer::onReadyRead(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end()) {
        socket->readAll();
        return;
    }
    switch (it->state) {
    case State::Request:
        readRequest(*it);
        break;
    case State::Upgraded:
    case State::Following:
        readFrames(*it);
        break;
    case State::Closing:
        // Whatever comes after the goodbye is not looked at.
        socket->readAll();
        break;
    }
}

void ShareServer::onBytesWritten(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->state != State::Following)
        return;
    if (it->pagePending && socket->bytesToWrite() < m_limits.queueBytes)
        offerPage(*it);
}

void ShareServer::readRequest(Connection& connection) {
    const qsizetype room = m_limits.maxHeaderBytes + 4 - connection.input.size();
    connection.input += connection.socket->read(std::max<qsizetype>(room, 0));
    const qsizetype end = connection.input.indexOf("\r\n\r\n");
    if (end < 0 || end + 4 > m_limits.maxHeaderBytes) {
        if (connection.input.size() >= m_limits.maxHeaderBytes)
            respond(connection, 431, "Request Header Fields Too Large",
                    "text/plain; charset=utf-8");
        return;
    }
    const QByteArray head = connection.input.left(end + 2);
    connection.input = connection.input.mid(end + 4);
    answerRequest(connection, head);
}

void ShareServer::answerRequest(Connection& connection, const QByteArray& head) {
    RequestHead request;
    if (!request.parse(head)) {
        respond(connection, 400, "Bad Request", "text/plain; charset=utf-8");
        return;
    }
    const bool get = request.method == "GET";
    const bool upgrade = hasToken(request.value("upgrade"), "websocket") &&
                         hasToken(request.value("connection"), "upgrade");
    if (upgrade) {
        // Only the page's own socket path is upgraded.
        if (!get || request.target != "/ws") {
            respond(connection, 404, "Not Found", "text/plain; charset=utf-8");
            return;
        }
        if (!fromOwnPage(request, *connection.socket)) {
            respond(connection, 403, "Forbidden", "text/plain; charset=utf-8");
            return;
        }
        const QByteArray key = request.value("sec-websocket-key");
        if (request.value("sec-websocket-version") != "13" ||
            QByteArray::fromBase64(key).size() != 16 || !connection.input.isEmpty()) {
            respond(connection, 400, "Bad Request", "text/plain; charset=utf-8",
                    "Sec-WebSocket-Version: 13\r\n");
            return;
        }
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                     QCryptographicHash::Sha1)
                .toBase64();
        connection.socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                 "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                                 accept + "\r\n\r\n");
        connection.state = State::Upgraded;
        // The code must come within its own time from now.
        connection.openedAt = m_elapsed.elapsed();
        return;
    }
    if (get) {
        for (qsizetype i = 0; i < qsizetype(std::size(assets)); ++i) {
            if (request.target == assets[i].path) {
                respond(connection, 200, assetBody(i), assets[i].type);
                return;
            }
        }
    }
    respond(connection, 404, "Not Found", "text/plain; charset=utf-8");
}

void ShareServer::respond(Connection& connection, int status, const QByteArray& body,
                          const QByteArray& type, const QByteArray& extraHeaders) {
    // One request per connection: nothing is left open between a page's three requests.
    connection.socket->write(
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
        "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n" + securityHeaders + extraHeaders + "\r\n" + body);
    connection.state = State::Closing;
    connection.openedAt = m_elapsed.elapsed();
    connection.input.clear();
    connection.socket->disconnectFromHost();
}

bool ShareServer::takeToken(Connection& connection) {
    const qint64 at = m_elapsed.elapsed();
    connection.tokens = std::min<double>(
        m_limits.messageBurst,
        connection.tokens + double(at - connection.tokensAt) * m_limits.messagesPerSecond / 1000.0);
    connection.tokensAt = at;
    if (connection.tokens < 1)
        return false;
    connection.tokens -= 1;
    return true;
}

void ShareServer::readFrames(Connection& connection) {
    QTcpSocket* socket = connection.socket;
    const qsizetype frameRoom = 14 + m_limits.maxMessageBytes;
    for (;;) {
        if (connection.input.size() < frameRoom)
            connection.input += socket->read(frameRoom - connection.input.size());
        const QByteArray& in = connection.input;
        if (in.size() < 2)
            return;
        const uchar first = uchar(in[0]);
        const uchar second = uchar(in[1]);
        const bool fin = first & 0x80;
        const int opcode = first & 0x0f;
        // Extensions were never agreed, and a client must mask every frame.
        if ((first & 0x70) || !(second & 0x80)) {
            closeSocket(connection, closeProtocolError);
            return;
        }
        qsizetype headerSize = 2;
        quint64 length = second & 0x7f;
        if (length == 126) {
            if (in.size() < 4)
                return;
            length = qFromBigEndian<quint16>(in.constData() + 2);
            headerSize = 4;
        } else if (length == 127) {
            if (in.size() < 10)
                return;
            length = qFromBigEndian<quint64>(in.constData() + 2);
            headerSize = 10;
        }
        const bool control = opcode >= 8;
        if ((control && (length > 125 || !fin)) || length > quint64(m_limits.maxMessageBytes) ||
            quint64(connection.message.size()) + length > quint64(m_limits.maxMessageBytes)) {
            closeSocket(connection, control ? closeProtocolError : closeTooBig);
            return;
        }
        const qsizetype total = headerSize + 4 + qsizetype(length);
        if (in.size() < total)
            return;
        const char* mask = in.constData() + headerSize;
        QByteArray payload = in.mid(headerSize + 4, qsizetype(length));
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ mask[i % 4]);
        connection.input.remove(0, total);

        if (opcode == 8) {
            // The client says goodbye: answer with its code and end.
            closeSocket(connection, payload.size() >= 2 ? qFromBigEndian<quint16>(payload.data())
                                                        : quint16(1000));
            return;
        }
        if (opcode == 9) {
            // A ping is something the leader has to answer: it counts as a message.
            if (!takeToken(connection)) {
                closeSocket(connection, closePolicy, "too many messages");
                return;
            }
            // Before the code, nothing but the code; a pong waits behind nothing.
            if (connection.state != State::Following) {
                closeSocket(connection, closePolicy);
                return;
            }
            if (socket->bytesToWrite() < m_limits.queueBytes)
                sendFrame(connection, 10, payload);
            if (!m_connections.contains(socket))
                return;
            continue;
        }
        if (opcode == 10)
            continue;
        if (opcode == 2 || (opcode == 0 && !connection.inMessage) ||
            (opcode == 1 && connection.inMessage) || opcode > 2) {
            closeSocket(connection, opcode == 2 ? closeUnsupported : closeProtocolError);
            return;
        }
        connection.message += payload;
        connection.inMessage = !fin;
        if (!fin)
            continue;
        const QByteArray message = std::exchange(connection.message, {});
        QStringDecoder decoder(QStringDecoder::Utf8);
        [[maybe_unused]] const QString text = decoder(message);
        if (decoder.hasError()) {
            closeSocket(connection, closeInvalidText);
            return;
        }
        onMessage(connection, message);
        // The message may have ended the connection.
        if (!m_connections.contains(socket) || connection.state == State::Closing)
            return;
    }
}

void ShareServer::onMessage(Connection& connection, const QByteArray& text) {
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (connection.state == State::Upgraded) {
        if (type == QLatin1String("hello") && takeToken(connection))
            hello(connection, message);
        else
            closeSocket(connection, closePolicy);
        return;
    }
    if (type == QLatin1String("ack")) {
        // Free, as it answers the leader; but only for a page that was sent.
        if (!connection.acks || connection.unacknowledged == 0) {
            closeSocket(connection, closePolicy);
            return;
        }
        --connection.unacknowledged;
        if (connection.pagePending)
            offerPage(connection);
        return;
    }
    if (!takeToken(connection)) {
        closeSocket(connection, closePolicy, "too many messages");
        return;
    }
    // "shift" is the key alone; "view" any part of how the follower reads the page.
    if (type == QLatin1String("shift") || type == QLatin1String("view")) {
        FollowerView view = connection.view;
        if (type == QLatin1String("shift"))
            view.shift = FollowerView::read(message).shift;
        else
            view = FollowerView::read(message, view);
        if (view != connection.view) {
            connection.view = view;
            offerPage(connection);
        }
    }
}

bool ShareServer::checkWrongCodeWait(Connection& connection, qint64 at) {
    const auto it = m_attempts.constFind(connection.address);
    // A device let in with the code before is no guesser: the shared wait does not hold it
    // back when it comes back (a reload, a dropped Wi-Fi), only its own does.
    const qint64 shared = m_admitted.contains(connection.address) ? 0 : m_waitUntil;
    const qint64 until = std::max(shared, it == m_attempts.cend() ? qint64(0) : it->waitUntil);
    if (until <= at)
        return false;
    const qint64 seconds = (until - at + 999) / 1000;
    refuse(connection, QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("wait")},
                                                 {QStringLiteral("seconds"), seconds}})
                           .toJson(QJsonDocument::Compact));
    return true;
}

void ShareServer::countWrongCode(const QString& address, qint64 at) {
    const auto recent = [this, at](qint64 t) { return at - t >= m_limits.wrongWindowMs; };
    Attempts& attempts = m_attempts[address];
    attempts.wrongAt.removeIf(recent);
    attempts.wrongAt.append(at);
    if (attempts.wrongAt.size() >= m_limits.wrongPerAddress) {
        attempts.wrongAt.clear();
        attempts.waitUntil = at + m_limits.waitMs;
    }
    // The shared budget: rotating addresses buys nothing.
    if (m_lastWrongAt && at - m_lastWrongAt >= m_limits.quietMs)
        m_nextWaitMs = 0;
    m_lastWrongAt = at;
    m_wrongAt.removeIf(recent);
    m_wrongAt.append(at);
    if (m_wrongAt.size() >= m_limits.wrongForAll) {
        m_wrongAt.clear();
        m_nextWaitMs =
            m_nextWaitMs == 0 ? m_limits.waitMs : std::min(m_nextWaitMs * 2, m_limits.maxWaitMs);
        m_waitUntil = at + m_nextWaitMs;
        qCWarning(lcShare) << "too many wrong codes; every new follower waits"
                           << m_nextWaitMs / 1000 << "s";
    }
    // Addresses never seen again are not kept for ever.
    if (m_attempts.size() > 4096) {
        m_attempts.removeIf([at, this](const auto& entry) {
            return entry.value().waitUntil <= at &&
                   std::all_of(entry.value().wrongAt.cbegin(), entry.value().wrongAt.cend(),
                               [at, this](qint64 t) { return at - t >= m_limits.wrongWindowMs; });
        });
    }
}

void ShareServer::hello(Connection& connection, const QJsonObject& message) {
    const qint64 at = now();
    if (checkWrongCodeWait(connection, at))
        return;
    const QString given = message.value(QStringLiteral("code")).toString();
    if (!codesMatch(m_code, given)) {
        const bool retired =
            std::any_of(m_retiredCodes.cbegin(), m_retiredCodes.cend(),
                        [&given](const QString& c) { return codesMatch(c, given); });
        if (retired) {
            refuse(connection, typed("renewed"));
            return;
        }
        countWrongCode(connection.address, at);
        refuse(connection, typed("refused"));
        return;
    }
    if (m_followerCount >= maxFollowers) {
        refuse(connection, typed("full"));
        return;
    }
    connection.state = State::Following;
    if (m_admitted.size() < 1024)
        m_admitted.insert(connection.address);
    connection.acks = message.value(QStringLiteral("acks")).toBool();
    connection.view = FollowerView::read(message);
    ++m_followerCount;
    ++m_servedCount;
    sendText(connection, typed("welcome"));
    offerPage(connection);
    qCInfo(lcShare) << "followers" << m_followerCount;
    emit followerCountChanged();
}

void ShareServer::refuse(Connection& connection, const QByteArray& message) {
    ++m_refusedCount;
    sendText(connection, message);
    closeSocket(connection, closePolicy);
}

void ShareServer::sendFrame(Connection& connection, int opcode, const QByteArray& payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 10);
    frame.append(char(0x80 | opcode));
    if (payload.size() < 126) {
        frame.append(char(payload.size()));
    } else if (payload.size() <= 0xffff) {
        frame.append(char(126));
        char length[2];
        qToBigEndian<quint16>(quint16(payload.size()), length);
        frame.append(length, 2);
    } else {
        frame.append(char(127));
        char length[8];
        qToBigEndian<quint64>(quint64(payload.size()), length);
        frame.append(length, 8);
    }
    frame.append(payload);
    // What waited before this frame counts: one large page on its own is never too much.
    const qint64 queuedBefore = connection.socket->bytesToWrite();
    connection.socket->write(frame);
    if (queuedBefore > m_limits.maxQueueBytes) {
        ++m_droppedCount;
        abort(connection.socket);
    }
}

void ShareServer::closeSocket(Connection& connection, quint16 code, const QByteArray& reason) {
    QTcpSocket* socket = connection.socket;
    if (!m_connections.contains(socket) || connection.state == State::Closing)
        return;
    const bool wasFollowing = connection.state == State::Following;
    char payload[2];
    qToBigEndian<quint16>(code, payload);
    sendFrame(connection, 8, QByteArray(payload, 2) + reason.left(120));
    if (!m_connections.contains(socket))
        return; // the queue was full: already gone
    connection.state = State::Closing;
    connection.openedAt = m_elapsed.elapsed();
    connection.input.clear();
    connection.message.clear();
    socket->disconnectFromHost();
    if (wasFollowing) {
        --m_followerCount;
        qCInfo(lcShare) << "followers" << m_followerCount;
        emit followerCountChanged();
    }
}

void ShareServer::abort(QTcpSocket* socket) {
    forget(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void ShareServer::forget(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const bool wasFollowing = it->state == State::Following;
    m_connections.erase(it);
    socket->deleteLater();
    if (wasFollowing) {
        --m_followerCount;
        qCInfo(lcShare) << "followers" << m_followerCount;
        emit followerCountChanged();
    }
}

// Deadlines: a request head that takes too long, a socket that never gives the code, a goodbye
// nobody reads, a follower that reads nothing.
void ShareServer::sweep() {
    const qint64 at = m_elapsed.elapsed();
    QList<QTcpSocket*> late;
    for (const Connection& c : std::as_const(m_connections)) {
        const qint64 age = at - c.openedAt;
        if ((c.state == State::Request && age >= m_limits.requestTimeoutMs) ||
            (c.state == State::Upgraded && age >= m_limits.helloTimeoutMs) ||
            (c.state == State::Closing && age >= 2000) ||
            (c.state == State::Following && c.pagePending &&
             at - c.pendingSince >= m_limits.stalledMs))
            late.append(c.socket);
    }
    for (QTcpSocket* socket : late) {
        if (m_connections.value(socket).state == State::Following)
            ++m_droppedCount;
        abort(socket);
    }
}
