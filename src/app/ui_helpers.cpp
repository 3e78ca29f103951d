/*
 * Gives the application its fonts, style and QML import path. prepareApplication runs before any
 * QML loads, since Qt Quick Controls fixes its style at that point; prepareEngine then serves each
 * engine separately.
 */
#include "app/ui_helpers.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickStyle>

Q_LOGGING_CATEGORY(lcUi, "verlume.ui")

namespace {

void addFamily(const QString& resource, const QString& family) {
    // A failed load gives id -1, for which the family list is empty, so the one check below covers
    // it.
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(lcUi).noquote() << "cannot load the font" << resource;
        return;
    }
    // When the file names its family differently, the substitution lets text asking for `family`
    // still find it.
    if (!families.contains(family))
        QFont::insertSubstitution(family, families.first());
}

} // namespace

void UiSetup::installFonts() {
    addFamily(QStringLiteral(":/fonts/chords.ttf"), QStringLiteral("chords"));
    addFamily(QStringLiteral(":/fonts/icons.ttf"), QStringLiteral("Material Icons"));
    // Debian and most Linux distributions ship the Japanese Noto face as "Noto Sans CJK JP".
    const QString appFamily = QStringLiteral("Noto Sans JP");
    if (!QFontDatabase::families().contains(appFamily))
        QFont::insertSubstitution(appFamily, QStringLiteral("Noto Sans CJK JP"));
    QFont font(appFamily);
    // A font built from a family name alone would lose the platform's text size.
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    QGuiApplication::setFont(font);
}

void UiSetup::prepareEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void UiSetup::prepareApplication() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    installFonts();
}
