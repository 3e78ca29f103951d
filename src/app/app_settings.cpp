#include "app/app_settings.h"

#include "util/error_reporter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

AppSettings::AppSettings(QObject* parent)
    : QObject(parent) {}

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

AppSettings& appSettings() {
    static AppSettings* const instance = new AppSettings(nullptr);
    return *instance;
}
