/*
 * Posts messages to the window through messagePosted and keeps only the latest text and the bar's
 * height; nothing is queued or timed here.
 */
#include "app/snack_bar_host.h"

#include "app/app_context.h"

SnackBarHost::SnackBarHost(QObject* parent)
    : QObject(parent) {}

SnackBarHost* SnackBarHost::create(QQmlEngine* engine, QJSEngine*) {
    AppContext* context = AppContext::of(engine);
    if (!context)
        return nullptr;
    SnackBarHost* instance = context->snackBar();
    // Without this the QML engine would own the returned object and delete it, while the context
    // still hands it out.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void SnackBarHost::show(const QString& message) {
    m_lastMessage = message;
    emit messagePosted(message, false);
}

void SnackBarHost::showError(const QString& message) {
    m_lastMessage = message;
    emit messagePosted(message, true);
}

void SnackBarHost::setOccupiedHeight(qreal height) {
    // qFuzzyCompare fails against 0, the height with no bar, so both sides move up by 1.
    if (qFuzzyCompare(height + 1, m_occupiedHeight + 1))
        return;
    m_occupiedHeight = height;
    emit occupiedHeightChanged();
}
