#include "app/screen_awake.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

#include <utility>

// One line when the desktop cannot keep the screen awake; a release the desktop refused.
Q_LOGGING_CATEGORY(lcScreenAwake, "verlume.screensaver")

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Shown by desktops that list what keeps the screen on; in the language of the moment.
QString reason() {
    return ScreenAwake::tr("コード譜を表示しています");
}
// The portal's flag for "the session must not go idle" (screen saver and blanking).
constexpr uint portalIdleFlag = 8;

QString screenSaverPath(ScreenAwake::Backend backend) {
    // Older desktops (and some of their stand-ins) serve the interface at the short path only.
    return backend == ScreenAwake::Backend::ScreenSaverShortPath
               ? QStringLiteral("/ScreenSaver")
               : QStringLiteral("/org/freedesktop/ScreenSaver");
}

QString applicationName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Verlume") : name;
}

ScreenAwake::Backend nextBackend(ScreenAwake::Backend backend) {
    return static_cast<ScreenAwake::Backend>(static_cast<int>(backend) + 1);
}

} // namespace

ScreenAwake::ScreenAwake(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {}

ScreenAwake::~ScreenAwake() {
    if (m_state == State::Inhibiting)
        release();
}

ScreenAwake* ScreenAwake::create(QQmlEngine*, QJSEngine*) {
    ScreenAwake* instance = &screenAwake();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void ScreenAwake::setHeld(bool held) {
    if (held == m_held)
        return;
    m_held = held;
    emit heldChanged();
    // While a request is on its way, its answer decides: kept if still held, else handed back.
    // So quick toggles never leave two inhibitions behind.
    if (m_state == State::Requesting)
        return;
    if (held) {
        request(m_first);
    } else {
        if (m_state == State::Inhibiting)
            release();
        setState(State::Released);
    }
}

void ScreenAwake::request(Backend backend) {
    if (!m_bus.isConnected()) {
        setState(State::Unavailable);
        reportUnavailable(QStringLiteral("no session bus (%1)").arg(m_bus.lastError().message()));
        return;
    }
    QDBusMessage call;
    if (backend == Backend::Portal) {
        call = QDBusMessage::createMethodCall(portalService, portalPath,
                                              QStringLiteral("org.freedesktop.portal.Inhibit"),
                                              QStringLiteral("Inhibit"));
        // No window handle: the portal then applies the inhibition to the whole session.
        call << QString() << portalIdleFlag << QVariantMap{{QStringLiteral("reason"), reason()}};
    } else {
        call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath(backend),
                                              screenSaverService, QStringLiteral("Inhibit"));
        call << applicationName() << reason();
    }
    setState(State::Requesting);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeout), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, backend](QDBusPendingCallWatcher* finished) { requestAnswered(finished, backend); });
}

void ScreenAwake::requestAnswered(QDBusPendingCallWatcher* watcher, Backend backend) {
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_failures << QStringLiteral("%1: %2").arg(
            backend == Backend::Portal ? portalService : screenSaverPath(backend),
            reply.errorName().isEmpty() ? QStringLiteral("no answer") : reply.errorName());
        const Backend next = nextBackend(backend);
        if (!m_held) {
            setState(State::Released);
        } else if (next == Backend::None) {
            m_first = Backend::ScreenSaver;
            setState(State::Unavailable);
            reportUnavailable(m_failures.join(QStringLiteral("; ")));
        } else {
            request(next);
        }
        return;
    }
    m_failures.clear();
    m_first = backend;
    m_holder = backend;
    const QVariant answer = reply.arguments().value(0);
    if (backend == Backend::Portal)
        m_handle = qdbus_cast<QDBusObjectPath>(answer);
    else
        m_cookie = answer.toUInt();
    if (m_held) {
        setState(State::Inhibiting);
    } else {
        release();
        setState(State::Released);
    }
}

void ScreenAwake::release() {
    QDBusMessage call;
    if (m_holder == Backend::Portal) {
        call = QDBusMessage::createMethodCall(portalService, m_handle.path(),
                                              QStringLiteral("org.freedesktop.portal.Request"),
                                              QStringLiteral("Close"));
    } else {
        call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath(m_holder),
                                              screenSaverService, QStringLiteral("UnInhibit"));
        call << m_cookie;
    }
    m_holder = Backend::None;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError())
                    qCWarning(lcScreenAwake).noquote()
                        << "the desktop refused to release the screen saver:"
                        << finished->error().name() << finished->error().message();
            });
}

void ScreenAwake::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void ScreenAwake::reportUnavailable(const QString& why) {
    m_failures.clear();
    // Once per run: a desktop without the service says so once, not at every song.
    if (std::exchange(m_reported, true))
        return;
    qCInfo(lcScreenAwake).noquote()
        << "the screen saver cannot be held off; it runs as usual while a song is shown:" << why;
}

ScreenAwake& screenAwake() {
    static ScreenAwake* const instance = [] {
        auto* awake = new ScreenAwake(QDBusConnection::sessionBus());
        // A quit closes no window first on every platform; hand the inhibition back here too.
        if (qApp)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, awake,
                             [awake] { awake->setHeld(false); });
        return awake;
    }();
    return *instance;
}
