#include "app/app_settings.h"

#include "util/error_reporter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString zoomKey = QStringLiteral("viewer/zoom");

// The steps a reader's eye can tell apart, as browsers offer them.
constexpr std::array zoomSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

} // namespace

AppSettings::AppSettings(QObject* parent)
    : QObject(parent) {
    bool ok = false;
    const qreal stored = QSettings().value(zoomKey).toReal(&ok);
    if (ok && std::isfinite(stored))
        m_sheetZoom = std::clamp(stored, zoomSteps.front(), zoomSteps.back());
}

AppSettings* AppSettings::create(QQmlEngine*, QJSEngine*) {
    AppSettings* instance = &appSettings();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QUrl AppSettings::helpUrl() const {
    const QString configured = QStringLiteral(VERLUME_HELP_URL);
    if (!configured.isEmpty())
        return QUrl(configured);
    return QUrl::fromLocalFile(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help.html")));
}

bool AppSettings::openHelp() {
    const QUrl url = helpUrl();
    if (QDesktopServices::openUrl(url))
        return true;
    // Logged only: the drawer stays as it is and nothing is shown.
    errorReporter().report({}, QStringLiteral("Could not launch ") + url.toString());
    return false;
}

void AppSettings::setSheetZoom(qreal zoom) {
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, zoomSteps.front(), zoomSteps.back());
    if (qFuzzyCompare(zoom, m_sheetZoom))
        return;
    m_sheetZoom = zoom;
    QSettings().setValue(zoomKey, zoom);
    emit sheetZoomChanged();
}

void AppSettings::zoomIn() {
    // The first step clearly above the current zoom, so an odd stored value joins the ladder.
    const auto next = std::find_if(zoomSteps.begin(), zoomSteps.end(),
                                   [this](double step) { return step > m_sheetZoom + 1e-6; });
    setSheetZoom(next == zoomSteps.end() ? zoomSteps.back() : *next);
}

void AppSettings::zoomOut() {
    const auto previous = std::find_if(zoomSteps.rbegin(), zoomSteps.rend(),
                                       [this](double step) { return step < m_sheetZoom - 1e-6; });
    setSheetZoom(previous == zoomSteps.rend() ? zoomSteps.front() : *previous);
}

void AppSettings::resetZoom() {
    setSheetZoom(1.0);
}

AppSettings& appSettings() {
    static AppSettings* const instance = new AppSettings(nullptr);
    return *instance;
}
