/*
 * Turns a set into text and back, recognises the sync engines' conflict copies by name, and makes
 * file names from titles, all on strings without touching a disk. writeSet and readSet must agree
 * on the line format; the title that one writes after a # is dropped by the other, so it does not
 * survive the round trip. isConflictCopy and conflictOriginal share two patterns, so a name counts
 * as a copy exactly when conflictOriginal would change it.
 */
#include "sync/library_files.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace LibraryFiles {

namespace {

const QRegularExpression& syncthingCopy() {
    static const QRegularExpression re(
        QStringLiteral("\\.sync-conflict-\\d{8}-\\d{6}(-[A-Z0-9]+)?"));
    return re;
}

// Dropbox and Nextcloud both put "conflicted copy" in parentheses before the suffix.
const QRegularExpression& bracketCopy() {
    // The pattern takes the blanks before the bracket too, so "x (conflicted copy).cho" becomes
    // "x.cho". Allowing no brackets inside keeps the match to one pair and leaves an earlier
    // "(live)" in place.
    static const QRegularExpression re(QStringLiteral("\\s*\\([^()]*conflicted copy[^()]*\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString writeSet(const SetFile& set) {
    QString out;
    out +=
        QStringLiteral("# A set of Verlume: its songs by id, in order, each with its key shift.\n");
    out += QStringLiteral("name: ") + set.name + u'\n';
    out += QStringLiteral("id: ") + set.playlistId + u'\n';
    for (const SetMember& m : set.members) {
        out += QStringLiteral("song: ") + m.songId + u' ';
        // QString::number writes the minus sign itself, so only positive shifts need a sign added:
        // +2, 0, -3.
        out += (m.keyShift > 0 ? QStringLiteral("+") : QString()) + QString::number(m.keyShift);
        // Tests whether a capo is given, not its value: a capo of 0 is written out, as it differs
        // from none.
        if (m.capo)
            out += QStringLiteral(" capo ") + QString::number(*m.capo);
        // A line break in the title would end the note and leave the rest to be read as a line of
        // its own.
        if (!m.title.isEmpty())
            out += QStringLiteral("   # ") + QString(m.title).replace(u'\n', u' ');
        out += u'\n';
    }
    return out;
}

// The first bad line ends the reading, and the members gathered so far are discarded. A null
// `error` is accepted.
SetFile readSet(const QString& text, QString* error) {
    SetFile set;
    bool haveName = false;
    int lineNumber = 0;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView raw : lines) {
        ++lineNumber;
        QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first colon splits, so "name: Part 2: Encore" keeps "Part 2: Encore". A line
        // without a colon gets an empty key and ends in the error branch.
        const qsizetype colon = line.indexOf(u':');
        const QString key = colon < 0 ? QString() : line.left(colon).trimmed().toString().toLower();
        QStringView value = colon < 0 ? QStringView() : line.mid(colon + 1).trimmed();
        if (key == u"name") {
            set.name = value.toString();
            haveName = true;
        } else if (key == u"id") {
            set.playlistId = value.toString();
        } else if (key == u"song") {
            const qsizetype note = value.indexOf(u'#');
            if (note >= 0)
                value = value.left(note).trimmed();
            const auto parts = value.split(u' ', Qt::SkipEmptyParts);
            bool ok = !parts.isEmpty();
            SetMember m;
            if (ok)
                m.songId = parts[0].toString();
            // A missing shift leaves 0. toInt sets ok anew, so text that is no number fails just
            // like a shift outside -11 to 11.
            if (ok && parts.size() > 1) {
                QStringView shift = parts[1];
                if (shift.startsWith(u'+'))
                    shift = shift.mid(1);
                m.keyShift = shift.toInt(&ok);
                ok = ok && m.keyShift >= -11 && m.keyShift <= 11;
            }
            // Whatever follows the shift must be the word "capo" and a number. Other words or
            // counts give -1, which the range test rejects, so "song: a 2 capo" is an error.
            if (ok && parts.size() > 2) {
                const int fret =
                    parts.size() == 4 && parts[2] == u"capo" ? parts[3].toInt(&ok) : -1;
                ok = ok && fret >= 0 && fret <= 11;
                m.capo = fret;
            }
            if (!ok || parts.size() > 4) {
                if (error)
                    *error = QCoreApplication::translate(
                                 "LibraryFiles",
                                 "line %1: a song line is \"song: <id> <key shift> [capo <fret>]\"")
                                 .arg(lineNumber);
                return {};
            }
            set.members.append(m);
        } else {
            if (error)
                *error = QCoreApplication::translate("LibraryFiles",
                                                     "line %1: \"%2\" is no line of a set")
                             .arg(lineNumber)
                             .arg(line.left(40));
            return {};
        }
    }
    if (!haveName || set.name.trimmed().isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("LibraryFiles", "no \"name:\" line");
        return {};
    }
    return set;
}

bool isConflictCopy(const QString& fileName) {
    return syncthingCopy().match(fileName).hasMatch() || bracketCopy().match(fileName).hasMatch();
}

QString conflictOriginal(const QString& fileName) {
    QString name = fileName;
    name.remove(syncthingCopy());
    name.remove(bracketCopy());
    return name;
}

QString fileNameFor(const QString& title, const QString& suffix) {
    QString name;
    name.reserve(title.size());
    for (QChar c : title) {
        if (c < u' ' || QStringView(u"/\\:*?\"<>|").contains(c))
            name += u'_';
        else
            name += c;
    }
    // Runs after the replacement, which has already made tabs and line breaks into underscores, so
    // those are not collapsed as blanks.
    name = name.simplified();
    while (name.startsWith(u'.') || name.startsWith(u'~'))
        name.remove(0, 1);
    // Room for a suffix of ours and the engines' own within the usual 255-byte limit.
    while (name.toUtf8().size() > 150)
        name.chop(1);
    // Checked last, because the stripping above can empty a title such as "...".
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return name + u'.' + suffix;
}

} // namespace LibraryFiles
