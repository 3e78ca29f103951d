/*
 * Sets the Quick Controls style and fonts, which must precede loading any QML that uses Controls,
 * and extends an engine's import path.
 */
#include "app/ui_helpers.h"

#include "print/app_fonts.h"

#include <QQmlEngine>
#include <QQuickStyle>

void UiSetup::installFonts() {
    AppFonts::install();
}

void UiSetup::prepareEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void UiSetup::prepareApplication() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    installFonts();
}
