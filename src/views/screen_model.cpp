#include "views/screen_model.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <exception>

Q_LOGGING_CATEGORY(lcScreens, "verlume.views")

ScreenModel::ScreenModel(Navigator& navigator, SnackBarHost& snackBar, QObject* parent)
    : QObject(parent)
    , m_navigator(navigator)
    , m_snackBar(snackBar) {}

void ScreenModel::setArgument(const QVariant& argument) {
    if (m_argument == argument)
        return;
    m_argument = argument;
    emit argumentChanged();
}

void ScreenModel::start() {
    if (m_started)
        return;
    m_started = true;
    takeArgument(m_argument);
    runLoad();
}

void ScreenModel::refresh() {
    if (m_loadFinished || m_refreshing)
        return;
    m_refreshing = true;
    emit refreshingChanged();
    // Nothing is read again: the refresh ends when the one load does.
    connect(
        this, &ScreenModel::loadFinishedChanged, this,
        [this] {
            m_refreshing = false;
            emit refreshingChanged();
        },
        Qt::SingleShotConnection);
}

QCoro::Task<> ScreenModel::_loadData() {
    co_return;
}

QCoro::Task<> ScreenModel::pause(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<> ScreenModel::runLoad() {
    QPointer<ScreenModel> self(this);
    try {
        auto load = _loadData();
        co_await load;
    } catch (const std::exception& error) {
        // The storage layer has reported the failure already; the screen keeps what it shows.
        qCWarning(lcScreens) << "a screen's load failed:" << error.what();
    } catch (...) {
        qCWarning(lcScreens) << "a screen's load failed";
    }
    if (!self)
        co_return;
    m_loadFinished = true;
    emit loadFinishedChanged();
}

int FormText::characterCount(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString FormText::truncated(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int count = 0; count < limit; ++count) {
        if (finder.toNextBoundary() == -1)
            return text;
    }
    return text.left(finder.position());
}
