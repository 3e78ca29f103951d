/*
 * Drives the loads of a screen as a chain of numbered rounds, each a pause followed by the reads
 * of _loadData. Starting needs both a start() call and the app, in either order; table changes,
 * reactivation and pull-to-refresh then either begin a new chain or leave a flag or a number for
 * the running one to act on. The flag m_loading keeps it to one chain at a time. Each round ends
 * in loadDone, which settles the refresh and tells the listeners.
 */
#include "views/screen_model.h"

#include "app/app_context.h"
#include "db/database_provider.h"
#include "services/app_services.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcScreens, "verlume.views")

ScreenModel::ScreenModel(LoadPolicy policy, QObject* parent)
    : QObject(parent)
    , m_policy(policy) {}

void ScreenModel::setApp(AppContext* app) {
    if (app == m_app)
        return;
    // Null ends up here only once an app is set; before that it equals m_app and has already
    // returned.
    if (m_app || !app) {
        qCWarning(lcScreens) << "a screen's app is set once";
        return;
    }
    m_app = app;
    emit appChanged();
    if (std::exchange(m_startWanted, false))
        start();
}

AppServices& ScreenModel::services() const {
    Q_ASSERT(m_app);
    return m_app->services();
}

Navigator& ScreenModel::navigator() const {
    Q_ASSERT(m_app);
    return *m_app->navigator();
}

SnackBarHost& ScreenModel::snackBar() const {
    Q_ASSERT(m_app);
    return *m_app->snackBar();
}

void ScreenModel::setArgument(const QVariant& argument) {
    if (m_argument == argument)
        return;
    m_argument = argument;
    emit argumentChanged();
}

void ScreenModel::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    // The stale mark is cleared as it is read, so several commits made while the screen was
    // covered cost one reload.
    if (m_active && std::exchange(m_stale, false))
        reload();
    // Shown again: a stopped cycle starts over with a fresh load.
    if (m_active && m_started && !m_loading && m_policy.kind == LoadPolicy::Kind::Repeating)
        runLoads();
}

void ScreenModel::start() {
    if (m_started)
        return;
    if (!m_app) {
        m_startWanted = true;
        return;
    }
    m_started = true;
    // Connected before the first load: a commit that arrives while that load reads sets
    // m_reloadWanted or m_stale instead of being missed.
    if (!m_shownTables.isEmpty()) {
        DatabaseProvider& db = services().databaseProvider();
        connect(&db, &DatabaseProvider::tablesChanged, this, [this](const QStringList& tables) {
            const bool shownChanged =
                std::any_of(tables.begin(), tables.end(),
                            [&](const QString& table) { return m_shownTables.contains(table); });
            if (!shownChanged)
                return;
            if (m_active)
                reload();
            else
                m_stale = true;
        });
        db.watchForOutsideChanges();
    }
    takeArgument(m_argument);
    runLoads();
}

void ScreenModel::refresh() {
    if (m_refreshing)
        return;
    if (m_policy.kind == LoadPolicy::Kind::Once) {
        // Nothing is read again: the refresh ends when the one load does.
        if (m_loadFinished || !m_started)
            return;
        // Loads are numbered from 1, so the first one to end, even by failing, ends this refresh.
        m_refreshWaitsFor = 1;
    } else if (m_loading) {
        // A load still in its pause reads after the pull; one already reading may not see
        // what changed, so the next one ends the refresh.
        m_refreshWaitsFor = m_reading ? m_loadsStarted + 1 : m_loadsStarted;
    } else {
        // If load 4 was the last, the refresh waits for 5, the number runLoads hands out next.
        m_refreshWaitsFor = m_loadsStarted + 1;
    }
    m_refreshing = true;
    emit refreshingChanged();
    if (m_policy.kind == LoadPolicy::Kind::Repeating && m_started && !m_loading)
        runLoads();
}

void ScreenModel::reloadOnChangesTo(QStringList tables) {
    m_shownTables = std::move(tables);
}

void ScreenModel::reload() {
    if (!m_started || m_policy.kind == LoadPolicy::Kind::Repeating)
        return;
    if (m_loading) {
        m_reloadWanted = true;
        return;
    }
    runLoads();
}

void ScreenModel::endRefresh() {
    if (!m_refreshing)
        return;
    m_refreshing = false;
    emit refreshingChanged();
}

QCoro::Task<> ScreenModel::_loadData() {
    co_return;
}

QCoro::Task<> ScreenModel::pause(std::chrono::milliseconds duration) {
    // The timer lives in the coroutine's frame, so it lasts through the wait.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<> ScreenModel::runLoads() {
    QPointer<ScreenModel> self(this);
    // Callers do not await this task. It runs up to the pause before they get control back, so
    // m_loading is already true by then and a following reload() queues rather than starting a
    // second chain.
    m_loading = true;
    for (;;) {
        const int number = ++m_loadsStarted;
        m_reading = false;
        auto paused = pause(m_policy.pause);
        co_await paused;
        // The page may have been destroyed during the pause; no member may be touched before this
        // check.
        if (!self)
            co_return;
        m_reading = true;
        bool succeeded = true;
        try {
            auto load = _loadData();
            co_await load;
        } catch (const std::exception& error) {
            // The storage layer has reported the failure already; the screen keeps what it
            // shows.
            qCWarning(lcScreens) << "a screen's load failed:" << error.what();
            succeeded = false;
        } catch (...) {
            qCWarning(lcScreens) << "a screen's load failed";
            succeeded = false;
        }
        if (!self)
            co_return;
        // A refresh still waiting for its load keeps the cycle going even when covered or
        // after a failure.
        const bool refreshWaits = m_refreshing && m_refreshWaitsFor > number;
        // For a refresh pulled while load 4 reads, 5 > 4 keeps a repeating cycle going for one
        // more round. A screen that loads once repeats only through m_reloadWanted, which reload()
        // never sets for a repeating one.
        const bool again = (m_policy.kind == LoadPolicy::Kind::Repeating &&
                            ((succeeded && m_active) || refreshWaits)) ||
                           std::exchange(m_reloadWanted, false);
        // Set before the signals in loadDone: a handler that calls reload() then starts a new
        // chain if this one is ending, or queues a round if it goes on.
        m_loading = again;
        m_reading = false;
        loadDone(number, succeeded);
        if (!self || !again)
            co_return;
    }
}

void ScreenModel::loadDone(int number, bool succeeded) {
    QPointer<ScreenModel> self(this);
    ++m_loadsEnded;
    if (!m_loadFinished) {
        m_loadFinished = true;
        emit loadFinishedChanged();
    }
    // Any handler of the signals here may delete the screen, so self is tested again after each
    // emit before members are used.
    if (self && m_refreshing && number >= m_refreshWaitsFor)
        endRefresh();
    if (self)
        emit loadEnded(succeeded);
}

void ScreenModel::logFailedWrite(const char* error) {
    qCWarning(lcScreens) << "a screen's write failed:" << error;
}

// Reads outside the numbered rounds: no pause, no loadEnded, and no effect on a waiting refresh. A
// failure is logged and goes no further.
QCoro::Task<> ScreenModel::showStoredAgain() {
    try {
        auto load = _loadData();
        co_await load;
    } catch (const std::exception& error) {
        qCWarning(lcScreens) << "a screen's load failed:" << error.what();
    } catch (...) {
        qCWarning(lcScreens) << "a screen's load failed";
    }
}
