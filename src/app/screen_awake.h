#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

class QDBusPendingCallWatcher;

// Holds off the desktop's screen saver and screen blanking while `held` is true, so that a
// chord sheet stays lit on stage. Asks the session bus's org.freedesktop.ScreenSaver first and
// the desktop portal's Inhibit where that is what the desktop offers. Every call is
// asynchronous: a bus that does not answer never stalls the window. Where nothing answers, the
// screen saver simply runs as usual, and one log line says so.
class ScreenAwake : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum class State {
        Released,   // nothing asked of the desktop
        Requesting, // an inhibit call is on its way
        Inhibiting, // the desktop holds the screen saver off for us
        Unavailable // held, but nothing on the bus could do it
    };
    Q_ENUM(State)

    // The services asked, in order.
    enum class Backend { ScreenSaver, ScreenSaverShortPath, Portal, None };

    explicit ScreenAwake(const QDBusConnection& bus, QObject* parent = nullptr);
    ~ScreenAwake() override;

    // The process-wide instance, on the session bus.
    static ScreenAwake* create(QQmlEngine*, QJSEngine*);

    bool held() const { return m_held; }
    void setHeld(bool held);
    State state() const { return m_state; }
    // How long one service may take to answer before the next is asked.
    void setCallTimeout(int milliseconds) { m_timeout = milliseconds; }

signals:
    void heldChanged();
    void stateChanged();

private:
    void request(Backend backend);
    void requestAnswered(QDBusPendingCallWatcher* watcher, Backend backend);
    void release();
    void setState(State state);
    void reportUnavailable(const QString& why);

    QDBusConnection m_bus;
    bool m_held = false;
    State m_state = State::Released;
    int m_timeout = 5000;
    // What to hand back: a cookie from the screen saver, or the portal's request handle.
    Backend m_holder = Backend::None;
    uint m_cookie = 0;
    QDBusObjectPath m_handle;
    // Where the last inhibition came from, asked first next time.
    Backend m_first = Backend::ScreenSaver;
    // Why each service asked so far could not help, for the one log line.
    QStringList m_failures;
    bool m_reported = false;
};

// The process-wide instance: the session bus, released when the application quits.
ScreenAwake& screenAwake();
