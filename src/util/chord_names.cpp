/*
 * Parses a chord name into a root, the tones above it and an optional slash bass. ChordName::parse
 * cuts off the root and the bass with notePitchClass, then hands what remains to readSuffix, which
 * normalizes the spelling and reads it left to right. Tones are counted in semitones above the
 * root and become pitch classes (C is 0) only in pitchClasses. They are split into required ones
 * and ones a voicing may leave out. A name is accepted only when the whole of it is understood;
 * otherwise the caller gets a default ChordName.
 */
#include "util/chord_names.h"

#include <algorithm>

namespace {

// Semitones above C of the natural notes, in the order letterIndex numbers them: C, D, E, F, G, A,
// B.
constexpr int kNaturalPitch[7] = {0, 2, 4, 5, 7, 9, 11};

// The suffix in one spelling: symbols as letters, no brackets or spaces.
QString normalizedSuffix(QStringView suffix) {
    QString out;
    out.reserve(suffix.size() + 4);
    for (const QChar c : suffix) {
        switch (c.unicode()) {
        case u'♯':
            out += u'#';
            break;
        case u'♭':
            out += u'b';
            break;
        case u'Δ':
        case u'∆':
            out += QStringLiteral("maj");
            break;
        case u'°':
        case u'º':
            out += QStringLiteral("dim");
            break;
        case u'ø':
        case u'Ø':
            out += QStringLiteral("m7b5");
            break;
        case u'−':
        case u'–':
            out += u'-';
            break;
        // Brackets, spaces and commas carry no meaning here, so "7(b9)" and "7b9" are read alike.
        case u'(':
        case u')':
        case u' ':
        case u',':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A cursor over the normalized suffix. Its take methods move only on a match, which is why
// alternatives can be tried one after another with ||.
struct Reader {
    QStringView text;
    qsizetype at = 0;

    bool done() const { return at >= text.size(); }
    bool take(QStringView word) {
        if (!text.mid(at).startsWith(word))
            return false;
        at += word.size();
        return true;
    }
    bool takeDigitAfter(QStringView word, int& number) {
        if (!text.mid(at).startsWith(word))
            return false;
        const qsizetype from = at + word.size();
        qsizetype end = from;
        // The whole run of digits is taken, so "add11" yields 11 and is not mistaken for 1.
        while (end < text.size() && text[end].isDigit())
            ++end;
        if (end == from)
            return false;
        // A run too long for an int converts to 0, a number the callers reject.
        number = text.mid(from, end - from).toInt();
        at = end;
        return true;
    }
    bool nextIsDigit() const { return !done() && text[at].isDigit(); }
};

// Reads the suffix into tones. False when some of it means nothing to us.
bool readSuffix(QStringView suffixText, ChordName& chord) {
    // Kept in a named variable because the reader only views it and needs it alive until the end.
    const QString normalized = normalizedSuffix(suffixText);
    Reader r{normalized};

    enum class Quality { Major, Minor, Diminished, Augmented, Power };
    Quality quality = Quality::Major;
    bool majorSeventh = false;

    // Longer spellings come before their beginnings: were "m" tried first, "maj7" would turn minor
    // and leave "aj7" unread. Case matters too, since "M" raises the seventh while "m" lowers the
    // third.
    if (r.take(u"mmaj") || r.take(u"mMaj") || r.take(u"mM") || r.take(u"minmaj") ||
        r.take(u"-maj")) {
        quality = Quality::Minor;
        majorSeventh = true;
    } else if (r.take(u"maj") || r.take(u"Maj")) {
        majorSeventh = true;
    } else if (r.text.mid(r.at).startsWith(u'M')) {
        r.at += 1;
        majorSeventh = true;
    } else if (r.take(u"min") || r.take(u"m") || r.take(u"-")) {
        quality = Quality::Minor;
    } else if (r.take(u"dim")) {
        quality = Quality::Diminished;
    } else if (r.take(u"aug") || r.take(u"+")) {
        quality = Quality::Augmented;
    }

    // The number: the highest tone stacked on the triad.
    int extension = 0;
    bool sixth = false;
    bool nine = false;
    if (r.take(u"6/9") || r.take(u"69")) {
        sixth = true;
        nine = true;
    } else if (r.take(u"13")) {
        extension = 13;
    } else if (r.take(u"11")) {
        extension = 11;
    } else if (r.take(u"9")) {
        extension = 9;
    } else if (r.take(u"7")) {
        extension = 7;
    } else if (r.take(u"6")) {
        // Only a bare "5" makes a power chord; after a minor, diminished or augmented mark it is
        // left to the loop below, which rejects it.
        sixth = true;
    } else if (quality == Quality::Major && !majorSeventh && r.take(u"5")) {
        quality = Quality::Power;
    }
    // "maj" alone is the major triad; "M" or "maj" with a number raises the seventh.
    if (majorSeventh && extension == 0) {
        // "CM6" therefore reads as C6, with the sixth kept and no seventh added.
        majorSeventh = false;
        if (sixth && quality == Quality::Minor)
            return false; // "mmaj6" means nothing
    }

    // Semitones above the root: a third of 3 or 4, and a fifth of 6, 7 or 8 for diminished,
    // perfect and augmented.
    int third = quality == Quality::Minor || quality == Quality::Diminished ? 3 : 4;
    int fifth = quality == Quality::Diminished ? 6 : quality == Quality::Augmented ? 8 : 7;
    // A perfect fifth adds little to a major or minor chord and may be left out. An altered fifth,
    // or the one in a power chord, is what defines the chord and must stay.
    bool fifthRequired = quality != Quality::Major && quality != Quality::Minor;
    bool noThird = quality == Quality::Power;
    QList<int> added;    // required tones beyond the triad
    QList<int> optional; // tones that may go

    // The seventh and the tones an extension implies.
    if (extension >= 7) {
        // The seventh is 9 semitones up in a diminished chord, 11 in a major seventh and 10
        // otherwise, so "Cdim7" has the tones 0, 3, 6, 9.
        added.append(quality == Quality::Diminished && !majorSeventh ? 9 : majorSeventh ? 11 : 10);
        if (extension == 9)
            added.append(2);
        if (extension == 11) {
            added.append(5);
            optional.append(2);
        }
        // The ninth under a thirteenth may be dropped and the eleventh is not listed at all: "C13"
        // requires 0, 4, 9, 10 and allows 2 and 7.
        if (extension == 13) {
            added.append(9);
            optional.append(2);
        }
    }
    if (sixth)
        added.append(9);
    if (nine)
        added.append(2);

    // Each round consumes one modifier and adjusts the tones gathered so far, so modifiers can
    // follow one another in a row. The first piece that matches nothing rejects the whole name.
    while (!r.done()) {
        int number = 0;
        if (r.take(u"sus2")) {
            // A suspension replaces the third instead of joining it: "Csus4" requires 0 and 5,
            // with the fifth at 7 optional.
            third = 2;
        } else if (r.take(u"sus4") || r.take(u"sus")) {
            third = 5;
        } else if (r.takeDigitAfter(u"add", number)) {
            switch (number) {
            case 2:
            case 9:
                added.append(2);
                break;
            case 4:
            case 11:
                added.append(5);
                break;
            case 6:
            case 13:
                added.append(9);
                break;
            default:
                return false;
            }
        } else if (r.take(u"b5") || r.take(u"-5")) {
            fifth = 6;
            fifthRequired = true;
        } else if (r.take(u"#5") || r.take(u"+5") || r.take(u"aug") || r.take(u"+")) {
            fifth = 8;
            fifthRequired = true;
        } else if (r.take(u"b9") || r.take(u"-9")) {
            // The altered ninth displaces the natural one, which sits in `added` for a 9 chord but
            // in `optional` for an 11 or 13, so both lists are cleared. "C13b9" ends up requiring
            // 0, 1, 4, 9, 10.
            added.removeAll(2);
            optional.removeAll(2);
            added.append(1);
        } else if (r.take(u"#9") || r.take(u"+9")) {
            added.removeAll(2);
            optional.removeAll(2);
            added.append(3);
        } else if (r.take(u"#11") || r.take(u"+11")) {
            // The natural eleventh is only ever put in `added`, so `optional` needs no clearing
            // here.
            added.removeAll(5);
            added.append(6);
        } else if (r.take(u"b13") || r.take(u"-13")) {
            added.removeAll(9);
            added.append(8);
        } else if (r.take(u"alt")) {
            // The altered dominant as guitarists voice it: the sharp ninth over a sharp fifth.
            if (!added.contains(10) && !added.contains(11))
                added.append(10);
            // "C7alt" and "Calt" come out the same, requiring 0, 3, 4, 8, 10.
            added.removeAll(2);
            optional.removeAll(2);
            added.append(3);
            fifth = 8;
            fifthRequired = true;
        } else if (r.take(u"no3")) {
            noThird = true;
        } else if (r.take(u"no5")) {
            // -1 marks the fifth as absent, so the assembly below puts it in neither list.
            fifthRequired = false;
            fifth = -1;
        } else if (r.take(u"/")) {
            // "7/9" and the like: stacked tones written with a slash.
            if (!r.nextIsDigit())
                return false;
        } else if (r.takeDigitAfter(u"", number)) {
            // A bare tone after the number: "7/9", "7(13)".
            if (number == 9)
                added.append(2);
            else if (number == 13)
                added.append(9);
            else if (number == 11)
                added.append(5);
            else
                return false;
        } else {
            return false;
        }
    }

    // The chord's tones are written only from here on, once the whole suffix has been understood.
    chord.required = {0};
    if (!noThird)
        chord.required.append(third);
    if (fifth >= 0) {
        if (fifthRequired)
            chord.required.append(fifth);
        else
            optional.append(fifth);
    }
    // Repeated tones are skipped, as in "Cm7#9", where the raised ninth and the minor third are
    // both 3.
    for (int tone : added)
        if (!chord.required.contains(tone))
            chord.required.append(tone);
    // Runs after the required tones are in place, so a tone wanted by both lists counts as
    // required: in "C11add9" the ninth is no longer optional.
    for (int tone : optional)
        if (!chord.required.contains(tone) && !chord.optional.contains(tone))
            chord.optional.append(tone);
    // A tone both raised and natural (a sus2 with add9) is the same pitch class once.
    std::sort(chord.required.begin(), chord.required.end());
    chord.required.erase(std::unique(chord.required.begin(), chord.required.end()),
                         chord.required.end());
    // Judged by the third that is left after the modifiers, so "Cm7sus4" is not marked minor.
    chord.minorThird = !noThird && third == 3;
    // A minor third with a flat fifth counts as well, which makes "Cm7b5" diminished in this
    // sense.
    chord.diminished = quality == Quality::Diminished || (third == 3 && fifth == 6);
    return true;
}

} // namespace

namespace ChordNames {

int letterIndex(QChar letter) {
    switch (letter.unicode()) {
    case u'C':
        return 0;
    case u'D':
        return 1;
    case u'E':
        return 2;
    case u'F':
        return 3;
    case u'G':
        return 4;
    case u'A':
        return 5;
    case u'B':
        return 6;
    default:
        // Lower case letters end up here too, so "am" is no chord.
        return -1;
    }
}

// Reads one letter and at most one accidental from the start of the text. `length`, when given,
// receives the characters used (0 on failure), which lets parse cut off the root and check that a
// bass note has nothing after it.
int notePitchClass(QStringView text, int* length) {
    if (length)
        *length = 0;
    if (text.isEmpty())
        return -1;
    const int letter = letterIndex(text[0]);
    if (letter < 0)
        return -1;
    int pitch = kNaturalPitch[letter];
    int read = 1;
    if (text.size() > 1) {
        const QChar accidental = text[1];
        if (accidental == u'#' || accidental == u'♯') {
            pitch += 1;
            read = 2;
        } else if (accidental == u'b' || accidental == u'♭') {
            pitch -= 1;
            read = 2;
        }
    }
    if (length)
        *length = read;
    // Adding 12 first keeps the remainder from going negative: Cb is 0 - 1 = -1 and becomes 11,
    // while B# is 12 and becomes 0.
    return (pitch + 12) % 12;
}

} // namespace ChordNames

QList<int> ChordName::pitchClasses() const {
    QList<int> pitches;
    if (!isChord())
        return pitches;
    for (const QList<int>* tones : {&required, &optional})
        for (int tone : *tones)
            pitches.append((root + tone) % 12);
    // A bass that is already a chord tone adds nothing: "C/E" stays at 0, 4, 7, while "C/Bb" gains
    // 10 at the end.
    if (bass >= 0 && !pitches.contains(bass))
        pitches.append(bass);
    return pitches;
}

ChordName ChordName::parse(QStringView name) {
    ChordName chord;
    const QStringView trimmed = name.trimmed();
    // Used only for the no-chord test, which ignores case and inner spaces, so "n. c." matches as
    // well.
    const QString compact = trimmed.toString().remove(u' ').toUpper();
    if (compact == u"N.C." || compact == u"NC" || compact == u"N.C" || compact == u"NC.") {
        chord.kind = Kind::NoChord;
        return chord;
    }
    int rootLength = 0;
    chord.root = ChordNames::notePitchClass(trimmed, &rootLength);
    if (chord.root < 0)
        return ChordName{};
    chord.rootText = trimmed.left(rootLength).toString();

    QStringView rest = trimmed.mid(rootLength);
    // The slash bass is a note after the last slash; "6/9" and "7/9" are stacked tones.
    const qsizetype slash = rest.lastIndexOf(u'/');
    if (slash >= 0) {
        int bassLength = 0;
        const QStringView after = rest.mid(slash + 1);
        const int bass = ChordNames::notePitchClass(after, &bassLength);
        // The note must fill everything after the slash: "C/G" has bass 7, but "C/Gm" is rejected
        // below. A digit there, as in "C6/9", leaves the slash in place for readSuffix.
        if (bass >= 0 && bassLength == after.size()) {
            chord.bassText = after.toString();
            // A bass equal to the root is stored as no bass, while bassText still keeps what was
            // written.
            chord.bass = bass == chord.root ? -1 : bass;
            rest = rest.left(slash);
        } else if (bass >= 0 || (!after.isEmpty() && !after[0].isDigit())) {
            return ChordName{};
        }
    }
    // Keeps the suffix as it was spelled, without the slash bass; the normalized form stays inside
    // readSuffix.
    chord.suffix = rest.toString();
    if (!readSuffix(rest, chord))
        return ChordName{};
    // Set last, after the suffix has been accepted, because pitchClasses gives tones only for a
    // name that counts as a chord.
    chord.kind = Kind::Chord;
    return chord;
}
