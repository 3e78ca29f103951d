#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class AppContext;
class AppServices;
class Navigator;
class SnackBarHost;

// How a screen loads its stored data. Every load starts with a pause, then `_loadData` reads.
// The reads need no pause to see earlier writes: a screen navigates only once its write has
// committed, and the storage queue runs statements in the order they were issued.
struct LoadPolicy {
    enum class Kind {
        Once,      // one load, when the screen is created
        Repeating, // one load after the other while the screen is active
    };
    Kind kind = Kind::Once;
    std::chrono::milliseconds pause{0};

    static LoadPolicy once(std::chrono::milliseconds pause) { return {Kind::Once, pause}; }
    static LoadPolicy repeating(std::chrono::milliseconds pause) {
        return {Kind::Repeating, pause};
    }
};

// The pause before a screen's reads: lists wait longer than editors and viewers.
namespace ScreenPause {
inline constexpr std::chrono::milliseconds list{200};
inline constexpr std::chrono::milliseconds detail{100};
} // namespace ScreenPause

// The common ground of every screen's view-model: the route argument, the window's services
// (`app`), and the screen's loads.
//
// Loading starts when the QML object is complete and `app` is set, so that bindings such as
// `argument` are in place before it reads them; tests without QML set `app` and call start(). A
// screen's `_loadData` awaits its reads through whileAlive(): the QML page may be gone when a read
// ends, and QCoro 0.8 does not guard `this` for us.
//
// A repeating screen reloads for as long as it is `active`; a covered screen sets it false,
// finishes the load under way and starts a fresh one when it is shown again. A load that fails
// ends the cycle until a pull-to-refresh or the next activation.
class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    // The route argument. Read once, when loading starts; later changes are ignored.
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY argumentChanged)
    // The services, navigator and snack bar the screen works with; set once, before it loads.
    Q_PROPERTY(AppContext* app READ app WRITE setApp NOTIFY appChanged)
    // True once the first load has ended, whether it succeeded or failed.
    Q_PROPERTY(bool loadFinished READ isLoadFinished NOTIFY loadFinishedChanged)
    // True while a pull-to-refresh is under way.
    Q_PROPERTY(bool refreshing READ isRefreshing NOTIFY refreshingChanged)
    // Whether the screen is shown; only a repeating screen cares. Bound by the QML page.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit ScreenModel(LoadPolicy policy, QObject* parent = nullptr);

    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant& argument);
    AppContext* app() const { return m_app; }
    // Later calls with another context are refused: the screen's reads and writes stay on one.
    void setApp(AppContext* app);
    bool isLoadFinished() const { return m_loadFinished; }
    bool isRefreshing() const { return m_refreshing; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    const LoadPolicy& loadPolicy() const { return m_policy; }
    // How many loads have ended, successful or not.
    int loadsEnded() const { return m_loadsEnded; }
    // True while a save or deletion that this screen started is being written.
    bool isWriting() const { return m_writing; }

    // Starts loading, or once `app` is set; later calls do nothing.
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

    // Pull-to-refresh. A screen that loads once reads nothing again: it only waits for its load,
    // which has normally ended long before. A repeating screen reads again: the refresh ends
    // with the first load whose reads are issued after the pull.
    Q_INVOKABLE void refresh();
    // Reads once more, e.g. when the screen is shown again after the screens above it went.
    // A screen that loads over and over does so anyway; a load under way is followed by one
    // more.
    Q_INVOKABLE void reload();

signals:
    void argumentChanged();
    void appChanged();
    void loadFinishedChanged();
    void refreshingChanged();
    void activeChanged();
    // After every load, with whether it succeeded.
    void loadEnded(bool succeeded);

protected:
    // Reads again whenever a commit touches one of `tables`, whether it came from a screen, the
    // library folder or another program: at once while the screen is shown, else when it is
    // shown again. Call in the constructor.
    void reloadOnChangesTo(QStringList tables);

    AppServices& services() const;
    Navigator& navigator() const;
    SnackBarHost& snackBar() const;

    // Reads the route argument; called once, by start(), before the first load.
    virtual void takeArgument(const QVariant& argument) { Q_UNUSED(argument) }
    // One load's reads, after the policy's pause. A screen without stored data keeps this
    // default. Throwing (or a failed read) fails the load; the screen keeps what it shows.
    virtual QCoro::Task<> _loadData();

    // A pause that never ends early: the default timer may fire up to 5 % before its time.
    // (Not QCoro::sleepFor: clang 14 cannot build that template coroutine with the sanitizers
    // on.)
    static QCoro::Task<> pause(std::chrono::milliseconds duration);

    // Awaits a read and yields nothing when the screen went away meanwhile; a caller resumes
    // straight from here, so a value means the screen is still alive. A failed read throws.
    template <typename T> QCoro::Task<std::optional<T>> whileAlive(QFuture<T> pending) {
        QPointer<ScreenModel> self(this);
        T value = co_await pending;
        if (!self)
            co_return std::nullopt;
        co_return value;
    }
    template <typename T> QCoro::Task<std::optional<T>> whileAlive(QCoro::Task<T> pending) {
        QPointer<ScreenModel> self(this);
        T value = co_await std::move(pending);
        if (!self)
            co_return std::nullopt;
        co_return value;
    }

    // Awaits a write that this screen issued, then runs `stored` when it has committed or `failed`
    // when it failed, either only if the screen is still there. The storage layer has reported a
    // failure to the user by then; `failed` only puts the screen right.
    template <typename T>
    QCoro::Task<> afterWrite(QCoro::Task<T> write, std::function<void()> stored,
                             std::function<void()> failed = {}) {
        QPointer<ScreenModel> self(this);
        bool succeeded = true;
        try {
            co_await write;
        } catch (const std::exception& error) {
            logFailedWrite(error.what());
            succeeded = false;
        } catch (...) {
            logFailedWrite("unknown error");
            succeeded = false;
        }
        if (!self)
            co_return;
        const std::function<void()>& next = succeeded ? stored : failed;
        if (next)
            next();
    }

    // A save or a deletion: `start` issues the write, and `stored` shows the success and leaves
    // the screen once it has committed. On a failure the screen stays as it is, with what the
    // user typed (`failed`, if given, runs then). While one is being written another is refused
    // (a second press of the button): returns whether this one was started.
    template <typename Start>
    bool runWrite(Start start, std::function<void()> stored, std::function<void()> failed = {}) {
        if (m_writing)
            return false;
        m_writing = true;
        afterWrite(
            start(),
            [this, stored = std::move(stored)] {
                m_writing = false;
                stored();
            },
            [this, failed = std::move(failed)] {
                m_writing = false;
                if (failed)
                    failed();
            });
        return true;
    }

    // Reads what is stored again, after a failed write that the screen already showed (a drop).
    QCoro::Task<> showStoredAgain();

private:
    // Runs loads, one after the other while the policy repeats and the screen is active.
    QCoro::Task<> runLoads();
    void loadDone(int number, bool succeeded);
    void endRefresh();
    static void logFailedWrite(const char* error);

    const LoadPolicy m_policy;
    QVariant m_argument;
    AppContext* m_app = nullptr;
    bool m_startWanted = false;
    bool m_started = false;
    bool m_loadFinished = false;
    bool m_refreshing = false;
    bool m_active = true;
    bool m_loading = false; // a load is under way
    bool m_reading = false; // ... and past its pause
    bool m_writing = false; // a save or deletion is being written
    bool m_reloadWanted = false;
    QStringList m_shownTables;
    bool m_stale = false;
    int m_loadsStarted = 0;
    int m_loadsEnded = 0;
    int m_refreshWaitsFor = 0; // the number of the load that ends the refresh
};
