#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

class Navigator;
class SnackBarHost;

// The common ground of every screen's view-model: the route argument, the navigator and the
// snack bar, and the screen's one load.
//
// The load starts when the QML object is complete, so that bindings such as `argument` are in
// place before it reads them; tests without QML call start(). A screen's `_loadData` pauses
// with pause(), awaits the services and checks its QPointer after every suspension: the QML page
// may be gone by then, and QCoro 0.8 does not guard `this` for us.
class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    // The route argument. Read once, when the load starts; later changes are ignored.
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY argumentChanged)
    // True once the load has ended, whether it succeeded or failed.
    Q_PROPERTY(bool loadFinished READ isLoadFinished NOTIFY loadFinishedChanged)
    // True while a pull-to-refresh waits for the load.
    Q_PROPERTY(bool refreshing READ isRefreshing NOTIFY refreshingChanged)

public:
    ScreenModel(Navigator& navigator, SnackBarHost& snackBar, QObject* parent = nullptr);

    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant& argument);
    bool isLoadFinished() const { return m_loadFinished; }
    bool isRefreshing() const { return m_refreshing; }

    // Starts the screen's one load; later calls do nothing.
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

    // Pull-to-refresh: reads nothing again, it only waits for the screen's one load, which has
    // normally ended long before.
    Q_INVOKABLE void refresh();

signals:
    void argumentChanged();
    void loadFinishedChanged();
    void refreshingChanged();

protected:
    // Reads the route argument; called once, by start(), before the load begins.
    virtual void takeArgument(const QVariant& argument) { Q_UNUSED(argument) }
    // The screen's load, run once by start(). A screen without stored data keeps this default.
    virtual QCoro::Task<> _loadData();

    // The pause before a screen's first read. (Not QCoro::sleepFor: clang 14 cannot build that
    // template coroutine with the sanitizers on.)
    static QCoro::Task<> pause(std::chrono::milliseconds duration);

    // The usual first read of a screen: pause, then issue `read()` and await it. Yields nothing
    // when the screen went away meanwhile; a caller resumes straight from here, so a value
    // means the screen is still alive. The read is issued only after the pause, so it sees
    // every write that the previous screen started.
    template <typename T, typename Read>
    QCoro::Task<std::optional<T>> readAfterPause(std::chrono::milliseconds duration, Read read) {
        QPointer<ScreenModel> self(this);
        auto paused = pause(duration);
        co_await paused;
        if (!self)
            co_return std::nullopt;
        auto pending = read();
        T value = co_await pending;
        if (!self)
            co_return std::nullopt;
        co_return value;
    }

    Navigator& m_navigator;
    SnackBarHost& m_snackBar;

private:
    QCoro::Task<> runLoad();

    QVariant m_argument;
    bool m_started = false;
    bool m_loadFinished = false;
    bool m_refreshing = false;
};

// The pause before a screen's first read: lists wait longer than editors and viewers.
namespace ScreenPause {
inline constexpr std::chrono::milliseconds list{200};
inline constexpr std::chrono::milliseconds detail{100};
} // namespace ScreenPause

// Name fields count characters as the user sees them (grapheme clusters), not UTF-16 units:
// an emoji or a kana with a combining sound mark is one character.
namespace FormText {
inline constexpr int nameLimit = 100;
int characterCount(const QString& text);
// The first `limit` characters of text.
QString truncated(const QString& text, int limit);
} // namespace FormText
