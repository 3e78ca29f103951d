/*
 * Decides which language the program speaks and loads the translators that make it so. A setting
 * and the system's preferences go through resolve; install then takes the chosen language, empties
 * the shared translator list, refills it and records the language for current to read back.
 * Catalog file names are built from the same two-letter code that the setting uses.
 */
#include "util/app_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace AppLanguage {

namespace {

// QCoreApplication keeps only pointers to installed translators, so this list owns them and must
// hold them for as long as they are in use.
std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

Language currentLanguage = Language::Japanese;

} // namespace

Language resolve(const QString& setting, const QStringList& uiLanguages) {
    if (setting == QLatin1String("ja"))
        return Language::Japanese;
    if (setting == QLatin1String("en"))
        return Language::English;
    // The user's order decides: "de-DE", "en-US", "ja-JP" gives English, because "en" is met
    // before "ja".
    for (const QString& language : uiLanguages) {
        // "ja", "ja-JP", "ja_JP.UTF-8"; "jam" (Jamaican) is not Japanese.
        const QString primary = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (primary == QLatin1String("ja"))
            return Language::Japanese;
        if (primary == QLatin1String("en"))
            return Language::English;
    }
    return Language::English;
}

QString code(Language language) {
    return language == Language::Japanese ? QStringLiteral("ja") : QStringLiteral("en");
}

void install(Language language) {
    // Each translator leaves the application before clear() destroys it.
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
    currentLanguage = language;

    const QString suffix = u'_' + code(language) + QStringLiteral(".qm");
    QStringList catalogs;
    // Every part of the program brings its own catalog (verlume_<part>_<language>.qm).
    const QDir builtIn(QStringLiteral(":/i18n"));
    for (const QString& name :
         builtIn.entryList({QStringLiteral("verlume_*") + suffix}, QDir::Files))
        catalogs.append(builtIn.filePath(name));
    // Qt's own texts (its dialogs' buttons); English needs none, and a system without Qt's
    // translations installed simply keeps them in English.
    if (language != Language::English) {
        const QDir qtCatalogs(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        const QString qtCatalog = qtCatalogs.filePath(QStringLiteral("qt") + suffix);
        if (QFile::exists(qtCatalog))
            catalogs.append(qtCatalog);
    }
    // Qt asks the translator installed last first, so its own catalog, appended at the end, is
    // searched before the program's.
    for (const QString& catalog : catalogs) {
        auto translator = std::make_unique<QTranslator>();
        // A catalog that fails to load is dropped at the end of its iteration; the rest still go
        // in and the language stays switched.
        if (translator->load(catalog) && QCoreApplication::installTranslator(translator.get()))
            installed().push_back(std::move(translator));
    }
}

QLocale locale(Language language, const QLocale& system) {
    const QLocale::Language wanted =
        language == Language::Japanese ? QLocale::Japanese : QLocale::English;
    if (system.language() == wanted)
        return system;
    return language == Language::Japanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                          : QLocale(QLocale::English, QLocale::UnitedStates);
}

Language current() {
    return currentLanguage;
}

} // namespace AppLanguage
