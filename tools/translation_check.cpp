// translation_check: fails when a text the user reads is not marked for translation, or when a
// catalog still has entries waiting for their translation.
//
// A text the user reads is taken to be a string literal with Japanese characters in it (the
// program's texts are written in Japanese). Every such literal of the sources must be among the
// source texts that lupdate finds in the same files, unless the list of non-texts names it or it
// is an anchored regular expression (^…$). C++ character literals are never texts.
//
//   translation_check --lupdate PATH --root DIR [--folders NAME...] [--exclude PATH...]
//                     [--non-texts FILE] [--ts FILE...]
//
// --folders limits the scan to these folders (or files) under DIR, --exclude leaves files or
// folders out, --ts names the catalogs that must each hold every marked text, finished. Exit status
// 0 when all is well, 1 with one line per fault otherwise, 2 when it could not check.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

struct Literal {
    QString text;
    int line = 0;
};

bool isJapanese(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF)     // CJK punctuation, hiragana, katakana
           || (c >= 0x3400 && c <= 0x9FFF)  // kanji
           || (c >= 0xF900 && c <= 0xFAFF)  // compatibility kanji
           || (c >= 0xFF00 && c <= 0xFFEF); // full-width and half-width forms
}

bool hasJapanese(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (isJapanese(c))
            return true;
    }
    return false;
}

// An anchored regular expression (the section names a reader knows, say): matched, never shown.
bool isPattern(const QString& text) {
    return text.size() > 2 && text.startsWith(u'^') && text.endsWith(u'$');
}

// The value of an escape sequence at `i` (just after the backslash); advances `i` past it.
QString unescape(const QString& source, qsizetype& i) {
    const QChar c = source.at(i++);
    switch (c.unicode()) {
    case 'n':
        return QStringLiteral("\n");
    case 't':
        return QStringLiteral("\t");
    case 'r':
        return QStringLiteral("\r");
    case '0':
        return QString(QChar(0));
    case 'x':
    case 'u': {
        const int digits = c == u'u' ? 4 : 2;
        bool ok = false;
        const uint code = source.mid(i, digits).toUInt(&ok, 16);
        if (!ok)
            return QString(c);
        i += digits;
        return QString(QChar(char16_t(code)));
    }
    default:
        return QString(c); // \\ \" \' and anything else stand for themselves
    }
}

// The string literals of a C++ or QML file, comments skipped. In C++ adjacent literals are one
// text, as the compiler (and lupdate) joins them.
QList<Literal> literalsOf(const QString& source, bool cpp) {
    QList<Literal> literals;
    qsizetype i = 0;
    int line = 1;
    // Where the last literal ended and whether only blanks or comments followed it since.
    bool joinable = false;
    const qsizetype n = source.size();
    while (i < n) {
        const QChar c = source.at(i);
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && source.at(i + 1) == u'/') {
            while (i < n && source.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && source.at(i + 1) == u'*') {
            i += 2;
            while (i + 1 < n && !(source.at(i) == u'*' && source.at(i + 1) == u'/')) {
                if (source.at(i) == u'\n')
                    ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        const bool raw =
            cpp && c == u'R' && i + 1 < n && source.at(i + 1) == u'"' &&
            (i == 0 || !(source.at(i - 1).isLetterOrNumber() || source.at(i - 1) == u'_'));
        if (raw) {
            const qsizetype open = source.indexOf(u'(', i + 2);
            if (open < 0)
                break;
            const QString closing = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = source.indexOf(closing, open + 1);
            if (end < 0)
                break;
            const Literal literal{source.mid(open + 1, end - open - 1), line};
            line += int(literal.text.count(u'\n'));
            if (cpp && joinable && !literals.isEmpty())
                literals.last().text += literal.text;
            else
                literals.append(literal);
            joinable = true;
            i = end + closing.size();
            continue;
        }
        // A quote inside a number is C++'s digit separator (1'000, 0xFF'FF), not a character
        // literal (u'x').
        bool separator = false;
        if (cpp && c == u'\'') {
            qsizetype start = i;
            while (start > 0 &&
                   (source.at(start - 1).isLetterOrNumber() || source.at(start - 1) == u'\''))
                --start;
            separator = start < i && source.at(start).isDigit();
        }
        if ((c == u'"' || c == u'\'' || (!cpp && c == u'`')) && !separator) {
            Literal literal{QString(), line};
            ++i;
            while (i < n && source.at(i) != c) {
                if (source.at(i) == u'\\' && i + 1 < n) {
                    ++i;
                    if (source.at(i) == u'\n') { // a line continued
                        ++line;
                        ++i;
                        continue;
                    }
                    literal.text += unescape(source, i);
                    continue;
                }
                if (source.at(i) == u'\n')
                    ++line;
                literal.text += source.at(i++);
            }
            ++i;
            // A C++ character literal holds one character, never a text.
            if (cpp && c == u'\'') {
                joinable = false;
                continue;
            }
            if (cpp && joinable && !literals.isEmpty())
                literals.last().text += literal.text;
            else
                literals.append(literal);
            joinable = c == u'"';
            continue;
        }
        joinable = false;
        ++i;
    }
    return literals;
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The lines of the list of non-texts, without its comments and blank lines.
QSet<QString> nonTexts(const QString& path) {
    QSet<QString> texts;
    const QStringList lines = readText(path).split(u'\n');
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        texts.insert(line);
    }
    return texts;
}

struct Entry {
    QString context;
    QString source;
    bool unfinished = false;
    // Obsolete and vanished entries are kept for reference only and are never shown.
    bool gone = false;

    QString key() const { return context + u'\x1f' + source; }
};

QList<Entry> entriesOf(const QString& tsPath, bool* ok) {
    QList<Entry> entries;
    QFile file(tsPath);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            entries.append({context, {}, false, false});
        } else if (xml.name() == u"source" && !entries.isEmpty()) {
            entries.last().source = xml.readElementText();
        } else if (xml.name() == u"translation" && !entries.isEmpty()) {
            const QStringView type = xml.attributes().value(QStringLiteral("type"));
            entries.last().unfinished = type == u"unfinished";
            entries.last().gone = type == u"vanished" || type == u"obsolete";
        }
    }
    *ok = !xml.hasError();
    return entries;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString lupdate;
    QString root;
    QString nonTextsFile;
    QStringList folders;
    QStringList excluded;
    QStringList catalogs;
    QStringList* list = nullptr;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const auto value = [&]() -> QString {
            return i + 1 < arguments.size() ? arguments.at(++i) : QString();
        };
        if (argument == QLatin1String("--lupdate")) {
            lupdate = value();
            list = nullptr;
        } else if (argument == QLatin1String("--root")) {
            root = value();
            list = nullptr;
        } else if (argument == QLatin1String("--non-texts")) {
            nonTextsFile = value();
            list = nullptr;
        } else if (argument == QLatin1String("--folders")) {
            list = &folders;
        } else if (argument == QLatin1String("--exclude")) {
            list = &excluded;
        } else if (argument == QLatin1String("--ts")) {
            list = &catalogs;
        } else if (list) {
            list->append(argument);
        } else {
            err << "translation_check: unknown argument " << argument << Qt::endl;
            return 2;
        }
    }
    if (root.isEmpty() && catalogs.isEmpty()) {
        err << "translation_check: nothing to check (--root or --ts)" << Qt::endl;
        return 2;
    }

    QStringList faults;
    // What lupdate finds in the sources, which the catalogs must hold.
    QList<Entry> found;
    if (!root.isEmpty()) {
        // Absolute, so that the files listed and left out compare as the same paths.
        const QDir rootDir(QFileInfo(root).absoluteFilePath());
        if (folders.isEmpty())
            folders << QStringLiteral(".");
        const auto isExcluded = [&](const QString& relative) {
            for (const QString& path : std::as_const(excluded)) {
                if (relative == path || relative.startsWith(path + u'/'))
                    return true;
            }
            return false;
        };
        QStringList files;
        for (const QString& folder : std::as_const(folders)) {
            const QString path = rootDir.absoluteFilePath(folder);
            if (QFileInfo(path).isFile()) {
                files << QDir::cleanPath(path);
                continue;
            }
            QDirIterator it(
                path, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << QDir::cleanPath(it.next());
        }
        files.removeIf(
            [&](const QString& file) { return isExcluded(rootDir.relativeFilePath(file)); });
        files.removeDuplicates();
        files.sort();
        if (files.isEmpty()) {
            err << "translation_check: no source files under " << root << Qt::endl;
            return 2;
        }

        // What lupdate finds in the same files.
        QTemporaryDir work;
        const QString foundPath = work.filePath(QStringLiteral("found.ts"));
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(lupdate, QStringList{QStringLiteral("-silent"), QStringLiteral("-locations"),
                                       QStringLiteral("none"), QStringLiteral("-I"), root}
                               << files << QStringLiteral("-ts") << foundPath);
        if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0) {
            err << "translation_check: lupdate failed: " << lupdate << Qt::endl;
            return 2;
        }
        bool ok = false;
        QSet<QString> marked;
        found = entriesOf(foundPath, &ok);
        for (const Entry& entry : std::as_const(found))
            marked.insert(entry.source);
        if (!ok) {
            err << "translation_check: cannot read what lupdate wrote" << Qt::endl;
            return 2;
        }

        const QSet<QString> allowed =
            nonTextsFile.isEmpty() ? QSet<QString>() : nonTexts(nonTextsFile);
        for (const QString& file : std::as_const(files)) {
            const bool cpp = !file.endsWith(QLatin1String(".qml"));
            for (const Literal& literal : literalsOf(readText(file), cpp)) {
                if (!hasJapanese(literal.text) || marked.contains(literal.text) ||
                    allowed.contains(literal.text) || isPattern(literal.text))
                    continue;
                QString shown = literal.text;
                shown.replace(u'\n', QStringLiteral("\\n"));
                faults << QStringLiteral("%1:%2: not marked for translation: %3")
                              .arg(rootDir.relativeFilePath(file))
                              .arg(literal.line)
                              .arg(shown);
            }
        }
    }

    // Each catalog holds every marked text: a part loads its own catalogs only.
    for (const QString& catalog : std::as_const(catalogs)) {
        bool ok = false;
        const QList<Entry> entries = entriesOf(catalog, &ok);
        if (!ok) {
            err << "translation_check: cannot read " << catalog << Qt::endl;
            return 2;
        }
        QSet<QString> held;
        for (const Entry& entry : entries) {
            if (!entry.gone)
                held.insert(entry.key());
            if (!entry.unfinished)
                continue;
            QString shown = entry.source;
            shown.replace(u'\n', QStringLiteral("\\n"));
            faults << QStringLiteral("%1: unfinished (%2): %3")
                          .arg(QFileInfo(catalog).fileName(), entry.context, shown);
        }
        // A text marked since the catalog was last updated has no translation yet.
        for (const Entry& entry : std::as_const(found)) {
            if (held.contains(entry.key()))
                continue;
            QString shown = entry.source;
            shown.replace(u'\n', QStringLiteral("\\n"));
            faults << QStringLiteral("not in %1 (%2): %3")
                          .arg(QFileInfo(catalog).fileName(), entry.context, shown);
        }
    }

    for (const QString& fault : std::as_const(faults))
        out << fault << Qt::endl;
    return faults.isEmpty() ? 0 : 1;
}
