#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The language of every text the program shows: Japanese, the language the texts are written in,
// or English, from the translation catalogs built into the program.
namespace AppLanguage {

enum class Language { Japanese, English };

// The setting's values: "ja", "en", or empty to follow the system. The system's UI languages are
// read in order of preference: the first of Japanese and English found decides, and English
// serves everyone who reads neither.
Language resolve(const QString& setting,
                 const QStringList& uiLanguages = QLocale::system().uiLanguages());

// "ja" or "en": the setting's value and the catalogs' suffix.
QString code(Language language);

// Loads the language's catalogs (ours and Qt's own) into the application, replacing the ones an
// earlier call loaded. Call after the application object exists; a window retranslates itself
// afterwards (QQmlEngine::retranslate).
void install(Language language);

// The locale that writes numbers and dates for `language`: the system's own when it is of that
// language (en_GB stays en_GB), else the language's usual one.
QLocale locale(Language language, const QLocale& system = QLocale::system());

// The language last installed; Japanese before any install, as the texts are written.
Language current();

} // namespace AppLanguage
