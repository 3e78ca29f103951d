#include "util/chord_notation.h"

#include "util/chord_names.h"
#include "util/sheet_markup.h"

#include <array>

namespace {

constexpr int kNaturalPitch[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr char kLetters[7] = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};

// The scale degree (1-7) each semitone above the tonic is written as: the flat degrees, and
// the raised fourth.
constexpr int kDegree[12] = {1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7};

// Key signatures' spellings of each tonic.
constexpr int kMajorLetter[12] = {0, 1, 1, 2, 2, 3,
                                  3, 4, 5, 5, 6, 6}; // C Db D Eb E F F# G Ab A Bb B
constexpr int kMinorLetter[12] = {0, 0, 1, 2, 2, 3,
                                  3, 4, 4, 5, 6, 6}; // Cm C#m Dm Ebm Em Fm F#m Gm G#m Am Bbm Bm

int accidentalOf(int letter, int pitchClass) {
    int difference = (pitchClass - kNaturalPitch[letter] + 12) % 12;
    if (difference > 6)
        difference -= 12;
    return difference;
}

QString noteName(int letter, int accidental) {
    QString name(QChar::fromLatin1(kLetters[letter]));
    if (accidental > 0)
        name += QString(accidental, u'#');
    else if (accidental < 0)
        name += QString(-accidental, u'b');
    return name;
}

// The degree of `pitchClass` in `key` as Nashville charts write it: "♭7", "#4", "5".
QString degreeText(int pitchClass, const MusicKey& key, bool roman, bool lower) {
    static const char* const numerals[7] = {"I", "II", "III", "IV", "V", "VI", "VII"};
    const int offset = (pitchClass - key.tonic + 12) % 12;
    const int degree = kDegree[offset];
    // The major scale's semitones for each degree tell the accidental.
    constexpr int majorScale[7] = {0, 2, 4, 5, 7, 9, 11};
    const int alteration = offset - majorScale[degree - 1];
    QString text = alteration < 0   ? QStringLiteral("♭")
                   : alteration > 0 ? QStringLiteral("♯")
                                    : QString();
    if (roman) {
        QString numeral = QLatin1String(numerals[degree - 1]);
        text += lower ? numeral.toLower() : numeral;
    } else {
        text += QString::number(degree);
    }
    return text;
}

// The suffix as Roman numerals write it: the case of the numeral says minor.
QString romanSuffix(const QString& suffix, const ChordName& chord) {
    QString rest = suffix;
    if (rest.startsWith(QStringLiteral("m7b5")) || rest.startsWith(QStringLiteral("ø")))
        return QStringLiteral("ø7") + rest.mid(rest.startsWith(u'ø') ? 1 : 4);
    if (rest.startsWith(QStringLiteral("dim")))
        return QStringLiteral("°") + rest.mid(3);
    if (chord.minorThird) {
        for (const QString& marker :
             {QStringLiteral("min"), QStringLiteral("m"), QStringLiteral("-")}) {
            // "maj" after "m" belongs to the seventh: "mmaj7" is "maj7" on a lower-case numeral.
            if (rest.startsWith(marker) &&
                !(marker == u"m" && rest.startsWith(QStringLiteral("maj")))) {
                rest = rest.mid(marker.size());
                break;
            }
        }
    }
    return rest;
}

QString germanNote(const QString& note) {
    if (note == u"B")
        return QStringLiteral("H");
    if (note == u"Bb" || note == u"B♭")
        return QStringLiteral("B");
    if (note.startsWith(u'B'))
        return u'H' + note.mid(1);
    return note;
}

QString solfegeNote(const QString& note) {
    static const char* const syllables[7] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};
    const int letter = ChordNames::letterIndex(note.isEmpty() ? QChar() : note[0]);
    if (letter < 0)
        return note;
    return QLatin1String(syllables[letter]) + note.mid(1);
}

// Splits a chord into its root, the text after it and its slash bass ("" when none), as the
// transposition reads it: the root's letter and accidental, and a note after the last slash.
struct Parts {
    int root = -1;
    QString rootText;
    QString middle;
    int bass = -1;
    QString bassText;
};

Parts split(const QString& chord) {
    Parts parts;
    int length = 0;
    parts.root = ChordNames::notePitchClass(chord, &length);
    if (parts.root < 0)
        return parts;
    parts.rootText = chord.left(length);
    QString rest = chord.mid(length);
    const qsizetype slash = rest.lastIndexOf(u'/');
    if (slash >= 0) {
        int bassLength = 0;
        const QStringView after = QStringView(rest).mid(slash + 1);
        const int bass = ChordNames::notePitchClass(after, &bassLength);
        if (bass >= 0 && bassLength == after.size()) {
            parts.bass = bass;
            parts.bassText = after.toString();
            rest = rest.left(slash);
        }
    }
    parts.middle = rest;
    return parts;
}

} // namespace

QString MusicKey::name() const {
    if (!isValid())
        return {};
    return noteName(letter, accidentalOf(letter, tonic)) +
           (minor ? QStringLiteral("m") : QString());
}

MusicKey MusicKey::parse(QStringView text) {
    const QString trimmed = text.trimmed().toString();
    int length = 0;
    const int tonic = ChordNames::notePitchClass(trimmed, &length);
    if (tonic < 0)
        return {};
    const QString rest = trimmed.mid(length).trimmed().toLower();
    MusicKey key{tonic, ChordNames::letterIndex(trimmed[0]), false};
    if (rest.isEmpty() || rest == u"maj" || rest == u"major" || rest == u"dur")
        return key;
    if (rest == u"m" || rest == u"min" || rest == u"minor" || rest == u"moll" || rest == u"-") {
        key.minor = true;
        return key;
    }
    return {};
}

MusicKey MusicKey::transposed(int semitones) const {
    if (!isValid())
        return {};
    const int tonic = ((this->tonic + semitones) % 12 + 12) % 12;
    return {tonic, minor ? kMinorLetter[tonic] : kMajorLetter[tonic], minor};
}

namespace ChordNotation {

QString spell(int pitchClass, const MusicKey& key) {
    pitchClass = (pitchClass % 12 + 12) % 12;
    // Without a key, as the key signatures spell their tonics.
    if (!key.isValid())
        return noteName(kMajorLetter[pitchClass],
                        accidentalOf(kMajorLetter[pitchClass], pitchClass));
    const int degree = kDegree[(pitchClass - key.tonic + 12) % 12];
    const int letter = (key.letter + degree - 1) % 7;
    const int accidental = accidentalOf(letter, pitchClass);
    // Double accidentals and E#, B#, Cb, Fb read badly on a chord chart: the plain name instead,
    // with the key's own accidental.
    const bool awkward = accidental > 1 || accidental < -1 ||
                         (accidental == 1 && (letter == 2 || letter == 6)) ||
                         (accidental == -1 && (letter == 0 || letter == 3));
    if (!awkward)
        return noteName(letter, accidental);
    const int keyAccidental = accidentalOf(key.letter, key.tonic);
    for (int candidate = 0; candidate < 7; ++candidate) {
        if (accidentalOf(candidate, pitchClass) == 0)
            return noteName(candidate, 0);
    }
    for (int candidate = 0; candidate < 7; ++candidate) {
        const int a = accidentalOf(candidate, pitchClass);
        if ((keyAccidental < 0 && a == -1) || (keyAccidental >= 0 && a == 1))
            return noteName(candidate, a);
    }
    return noteName(letter, accidental);
}

QString transpose(const QString& chord, int semitones, const MusicKey& key) {
    const Parts parts = split(chord);
    if (parts.root < 0)
        return chord;
    QString out = spell(parts.root + semitones, key) + parts.middle;
    if (parts.bass >= 0)
        out += u'/' + spell(parts.bass + semitones, key);
    return out;
}

QString notate(const QString& chord, const MusicKey& key, Notation notation) {
    if (notation == Notation::Letters)
        return chord;
    const Parts parts = split(chord);
    if (parts.root < 0)
        return chord;
    switch (notation) {
    case Notation::Letters:
        break;
    case Notation::German:
        return germanNote(parts.rootText) + parts.middle +
               (parts.bass >= 0 ? u'/' + germanNote(parts.bassText) : QString());
    case Notation::Solfege:
        return solfegeNote(parts.rootText) + parts.middle +
               (parts.bass >= 0 ? u'/' + solfegeNote(parts.bassText) : QString());
    case Notation::Nashville:
    case Notation::Roman: {
        if (!key.isValid())
            return chord;
        const bool roman = notation == Notation::Roman;
        const ChordName name = ChordName::parse(chord);
        const bool lower = name.isChord() ? name.minorThird
                                          : parts.middle.startsWith(u'm') &&
                                                !parts.middle.startsWith(QStringLiteral("maj"));
        QString text = degreeText(parts.root, key, roman, lower);
        text += roman ? romanSuffix(parts.middle, name) : parts.middle;
        if (parts.bass >= 0)
            text += u'/' + degreeText(parts.bass, key, false, false);
        return text;
    }
    }
    return chord;
}

MusicKey inferKey(const QStringList& chords) {
    QList<ChordName> read;
    for (const QString& chord : chords) {
        const ChordName name = ChordName::parse(chord);
        if (name.isChord())
            read.append(name);
    }
    if (read.isEmpty())
        return {};
    // The triads of each degree: 0 major, 1 minor, 2 diminished.
    constexpr int majorTriads[12] = {0, -1, 1, -1, 1, 0, -1, 0, -1, 1, -1, 2};
    constexpr int minorTriads[12] = {1, -1, 2, 0, -1, 1, -1, 1, 0, -1, 0, -1};
    const auto quality = [](const ChordName& chord) {
        return chord.diminished ? 2 : chord.minorThird ? 1 : 0;
    };
    int bestScore = -1;
    MusicKey best;
    for (int minor = 0; minor < 2; ++minor) {
        for (int tonic = 0; tonic < 12; ++tonic) {
            int score = 0;
            for (const ChordName& chord : read) {
                const int offset = (chord.root - tonic + 12) % 12;
                const int expected = minor ? minorTriads[offset] : majorTriads[offset];
                // The raised seventh's major chord (E in A minor) belongs to the minor key.
                const bool dominant = minor && offset == 7 && quality(chord) == 0;
                if (expected == quality(chord) || dominant)
                    score += 2;
                else if (expected >= 0)
                    score += 1;
            }
            // A song most often starts, and nearly always ends, on its tonic chord.
            for (const ChordName* edge : {&read.first(), &read.last()}) {
                if (edge->root == tonic && (quality(*edge) == 1) == bool(minor))
                    score += 3;
            }
            if (score > bestScore) {
                bestScore = score;
                best =
                    MusicKey{tonic, minor ? kMinorLetter[tonic] : kMajorLetter[tonic], bool(minor)};
            }
        }
    }
    // The tonic as the song itself spells it, if one of its chords has that root.
    for (const ChordName& chord : read) {
        if (chord.root == best.tonic) {
            best.letter = ChordNames::letterIndex(chord.rootText[0]);
            break;
        }
    }
    return best;
}

MusicKey SongKeys::at(int line) const {
    MusicKey current = key;
    for (const auto& [from, changed] : changes) {
        if (from > line)
            break;
        current = changed;
    }
    return current;
}

QStringList chordsOf(const QString& source) {
    QStringList chords;
    for (const QStringView line : QStringView(source).split(u'\n')) {
        for (const SheetMarkup::Group& group : SheetMarkup::groups(line)) {
            if (group.inner.startsWith(u'*') || group.inner == u"nextpage")
                continue;
            for (const QStringView part : group.inner.split(u'|')) {
                const QStringView chord = part.trimmed();
                if (!chord.isEmpty())
                    chords.append(chord.toString());
            }
        }
    }
    return chords;
}

SongKeys songKeys(const QString& source) {
    SongKeys keys;
    bool inBody = false;
    const QList<QStringView> lines = QStringView(source).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<SheetMarkup::Directive> directive =
            SheetMarkup::parseDirective(lines[i]);
        if (directive && directive->name == u"key") {
            const MusicKey key = MusicKey::parse(directive->argument);
            if (!key.isValid())
                continue;
            if (inBody)
                keys.changes.append({i, key});
            else
                keys.key = key;
            continue;
        }
        // The body starts at the first line that is neither blank nor a directive.
        if (!directive && !lines[i].trimmed().isEmpty())
            inBody = true;
    }
    if (!keys.key.isValid()) {
        // Up to the first key change, the song's own chords tell its key.
        QString before = source;
        if (!keys.changes.isEmpty())
            before = source.left(lines[keys.changes.first().first].data() - source.data());
        keys.key = inferKey(chordsOf(before));
        keys.inferred = keys.key.isValid();
    }
    return keys;
}

} // namespace ChordNotation
