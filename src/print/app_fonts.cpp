/*
 * Registers the bundled fonts with Qt and sets the application's text font; install() needs the
 * QGuiApplication to exist already.
 */
#include "print/app_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "verlume.ui")

namespace {

void addFamily(const QString& resource, const QString& family) {
    const int id = QFontDatabase::addApplicationFont(resource);
    // A failed load gives id -1, which has no families, so the empty list covers it.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(lcFonts).noquote() << "cannot load the font" << resource;
        return;
    }
    // Lets a request for `family` find the face when the font file names itself differently.
    if (!families.contains(family))
        QFont::insertSubstitution(family, families.first());
}

} // namespace

void AppFonts::install() {
    addFamily(QStringLiteral(":/fonts/chords.ttf"), QStringLiteral("chords"));
    addFamily(QStringLiteral(":/fonts/icons.ttf"), QStringLiteral("Material Icons"));
    // Debian and most Linux distributions ship the Japanese Noto face as "Noto Sans CJK JP".
    const QString appFamily = QStringLiteral("Noto Sans JP");
    if (!QFontDatabase::families().contains(appFamily))
        QFont::insertSubstitution(appFamily, QStringLiteral("Noto Sans CJK JP"));
    QFont font(appFamily);
    // Keeps the text size in force so far; a font made from a family alone has Qt's default size.
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    QGuiApplication::setFont(font);
}
