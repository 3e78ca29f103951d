#include "util/markup_paste.h"

#include "util/chordpro.h"
#include "util/chords_over_words.h"
#include "util/sheet_markup.h"

#include <QStringList>

namespace {

// How our markup would show one line, as far as the paste decision goes.
struct LineSigns {
    bool foreign = false; // the markup would hide or misread part of it
    bool ours = false;    // a line only our markup writes this way
};

// Each group "C", "Am|G", "" (an empty cell) or "N.C." is what a chord line of ours holds.
bool isOwnChordGroup(QStringView group) {
    for (const QStringView part : group.tokenize(u'|')) {
        const QStringView name = part.trimmed();
        if (!name.isEmpty() && !ChordsOverWords::isChordToken(name))
            return false;
    }
    return true;
}

LineSigns signsOf(QStringView line) {
    LineSigns signs;
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.contains(u"{comment:")) {
        signs.ours = true;
        return signs;
    }
    if (ChordPro::isForeignDirective(line)) {
        signs.foreign = true;
        return signs;
    }
    if (line.trimmed() == u"[nextpage]") {
        signs.ours = true;
        return signs;
    }
    // Our markup takes a line with a bracket group as a chord line and shows only the groups.
    bool anyGroup = false;
    bool allChords = true;
    bool wordsOutside = false;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = line.indexOf(u'[', pos);
        const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open + 1);
        const QStringView outside = close < 0 ? line.sliced(pos) : line.sliced(pos, open - pos);
        for (const QChar c : outside) {
            if (c.isLetterOrNumber())
                wordsOutside = true;
        }
        if (close < 0)
            break;
        anyGroup = true;
        allChords = allChords && isOwnChordGroup(line.sliced(open + 1, close - open - 1));
        pos = close + 1;
    }
    if (!anyGroup)
        return signs;
    signs.foreign = wordsOutside;
    signs.ours = !wordsOutside && allChords;
    return signs;
}

} // namespace

MarkupPaste::Kind MarkupPaste::kindOf(const QString& text) {
    if (SheetMarkup::declaresInline(text))
        return Kind::Markup;
    bool ours = false;
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        const LineSigns signs = signsOf(line);
        if (signs.foreign)
            return Kind::ChordPro;
        ours = ours || signs.ours;
    }
    if (!ours && ChordsOverWords::looksLikeChordsOverWords(text))
        return Kind::ChordsOverWords;
    return Kind::Markup;
}

namespace {

// One switch for the whole paste, first; or none, with the lyric lines split.
QString withSwitch(const QString& markup, bool lyricLines) {
    const QString plain = SheetMarkup::withoutLyricLines(markup);
    if (!lyricLines || !SheetMarkup::declaresInline(markup))
        return plain;
    QStringList lines;
    for (const QStringView line : QStringView(markup).tokenize(u'\n')) {
        if (!SheetMarkup::isInlineSwitch(line))
            lines.append(line.toString());
    }
    return QStringLiteral("{chords: inline}\n") + lines.join(u'\n');
}

} // namespace

QString MarkupPaste::toMarkup(const QString& text, bool lyricLines) {
    // Text that ends its last line keeps it ended, so that the line after the paste stays apart.
    const QString end = text.endsWith(u'\n') ? QStringLiteral("\n") : QString();
    switch (kindOf(text)) {
    case Kind::Markup:
        break;
    case Kind::ChordsOverWords:
        return withSwitch(ChordsOverWords::toMarkup(text), lyricLines) + end;
    case Kind::ChordPro: {
        const ChordPro::ReadResult read = ChordPro::read(text, QString());
        QStringList sources;
        for (const ChordPro::Song& song : read.songs)
            sources.append(song.source);
        // Only a title, say: nothing of it would go into the markup, so it goes in as typed.
        const QString markup =
            withSwitch(sources.join(QStringLiteral("\n[nextpage]\n")), lyricLines);
        if (!markup.trimmed().isEmpty())
            return markup.endsWith(u'\n') ? markup : markup + end;
        break;
    }
    }
    return text;
}
