#include "util/chord_voicings.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>

namespace {

const char* const kNoteNames[12] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                    "F#", "G",  "Ab", "A",  "Bb", "B"};

QString comparable(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

// The open strings from note names, each the nearest pitch above the one before; the lowest
// in the guitar's second octave.
std::optional<QList<int>> stringsFromNotes(const QString& text, QStringList* names = nullptr) {
    QList<int> strings;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        if (rest[0].isSpace() || rest[0] == u'-' || rest[0] == u',') {
            rest = rest.mid(1);
            continue;
        }
        int length = 0;
        const int pitch = ChordNames::notePitchClass(rest, &length);
        if (pitch < 0)
            return std::nullopt;
        if (names)
            names->append(rest.left(length).toString());
        rest = rest.mid(length);
        if (strings.isEmpty()) {
            // C2 to G2 as written; above that the string is tuned down, to A1 or B1.
            strings.append(36 + pitch - (pitch > 7 ? 12 : 0));
        } else {
            int note = strings.last() - strings.last() % 12 + pitch;
            while (note <= strings.last())
                note += 12;
            strings.append(note);
        }
    }
    if (strings.size() < 4 || strings.size() > 8)
        return std::nullopt;
    return strings;
}

// How a hand holds a voicing: the fingers and at most two barres (see ChordVoicings::fingered).
struct Hold {
    int fingers = 0;
    int count = 0;
    Voicing::Barre barres[2];
};

Hold holdFrets(const int* frets, int strings) {
    Hold hold;
    int lowest = 0;
    int highest = 0;
    for (int s = 0; s < strings; ++s) {
        if (frets[s] > 0 && (lowest == 0 || frets[s] < lowest))
            lowest = frets[s];
        highest = std::max(highest, frets[s]);
    }
    int fretted = 0;
    for (int s = 0; s < strings; ++s)
        if (frets[s] > 0)
            ++fretted;
    hold.fingers = fretted;
    if (lowest == 0)
        return hold;

    // The index finger across the lowest fret's outer notes.
    std::optional<Voicing::Barre> index;
    int atIndex = 0;
    bool crossing = false;
    {
        int from = -1;
        int to = -1;
        for (int s = 0; s < strings; ++s) {
            if (frets[s] == lowest) {
                ++atIndex;
                if (from < 0)
                    from = s;
                to = s;
            }
        }
        bool clear = true;
        for (int s = from; s <= to; ++s)
            clear = clear && frets[s] >= lowest;
        if (atIndex >= 2 && clear)
            index = Voicing::Barre{lowest, from, to};
        // Two notes of the lowest fret with both an open string and a higher note between
        // them: without the barre the fingers would have to cross.
        int previous = from;
        for (int s = from + 1; s <= to; ++s) {
            if (frets[s] != lowest)
                continue;
            bool openBetween = false;
            bool higherBetween = false;
            for (int between = previous + 1; between < s; ++between) {
                openBetween = openBetween || frets[between] <= 0;
                higherBetween = higherBetween || frets[between] > lowest;
            }
            crossing = crossing || (openBetween && higherBetween);
            previous = s;
        }
    }
    // Another finger across the notes of a higher fret, over strings none of which is lower.
    std::optional<Voicing::Barre> upper;
    int atUpper = 0;
    // Only across the shape's highest fret: the outermost finger lies flat, as the A shape's
    // third finger does.
    for (int fret = highest; fret > lowest && fret == highest; ++fret) {
        int count = 0;
        int from = -1;
        int to = -1;
        for (int s = 0; s <= strings; ++s) {
            if (s < strings && frets[s] >= fret) {
                if (frets[s] == fret) {
                    ++count;
                    if (from < 0)
                        from = s;
                    to = s;
                }
                continue;
            }
            if (count >= 2 && count > atUpper) {
                atUpper = count;
                upper = Voicing::Barre{fret, from, to};
            }
            count = 0;
            from = -1;
        }
    }
    // The ways to hold it, fewest barres first: a player barres only when the fingers run out.
    struct Way {
        Voicing::Barre barres[2];
        int count;
        int fingers;
    };
    Way ways[4];
    int wayCount = 0;
    ways[wayCount++] = {{}, 0, fretted};
    if (index)
        ways[wayCount++] = {{*index}, 1, fretted - atIndex + 1};
    if (upper)
        ways[wayCount++] = {{*upper}, 1, fretted - atUpper + 1};
    if (index && upper)
        ways[wayCount++] = {{*index, *upper}, 2, fretted - atIndex - atUpper + 2};
    const auto holdable = [&](const Way& way) {
        if (way.fingers > 4)
            return false;
        if (crossing && (way.count == 0 || way.barres[0].fret != lowest))
            return false;
        // At most two fingers on one fret, a barre counting as one; three only with no note of
        // another fret between them, as in the open A or x 0 0 3 3 on G.
        for (int fret = lowest; fret <= highest; ++fret) {
            int held = 0;
            int first = -1;
            int last = -1;
            for (int s = 0; s < strings; ++s) {
                if (frets[s] != fret)
                    continue;
                const bool barred = std::any_of(
                    way.barres, way.barres + way.count, [&](const Voicing::Barre& barre) {
                        return barre.fret == fret && s >= barre.from && s <= barre.to;
                    });
                if (barred)
                    continue;
                ++held;
                if (first < 0)
                    first = s;
                last = s;
            }
            bool otherBetween = false;
            for (int s = first + 1; first >= 0 && s < last; ++s)
                otherBetween = otherBetween || (frets[s] > 0 && frets[s] != fret);
            const bool together = held == 3 && !otherBetween;
            for (int b = 0; b < way.count; ++b)
                held += way.barres[b].fret == fret ? 1 : 0;
            if (held > 2 && !together)
                return false;
        }
        return true;
    };
    for (int w = 0; w < wayCount; ++w) {
        if (holdable(ways[w])) {
            hold.fingers = ways[w].fingers;
            hold.count = ways[w].count;
            std::copy(ways[w].barres, ways[w].barres + ways[w].count, hold.barres);
            return hold;
        }
    }
    hold.fingers = std::max(fretted, 5);
    return hold;
}

struct Candidate {
    std::array<int, 8> frets{};
    Hold hold;
    std::tuple<int, int, int, int, int, int, int, int, int> rank;
};

class Search {
public:
    Search(const ChordName& chord, const QList<int>& open, int maxFret)
        : m_chord(chord)
        , m_open(open)
        , m_maxFret(maxFret) {
        for (int pitch : chord.pitchClasses())
            m_allowed[pitch] = true;
        // A bass that is no tone of the chord sounds below it and nowhere else.
        if (chord.bass >= 0) {
            m_bassOnly = true;
            for (const QList<int>* tones : {&chord.required, &chord.optional})
                for (int tone : *tones)
                    m_bassOnly = m_bassOnly && (chord.root + tone) % 12 != chord.bass;
        }
        for (int tone : chord.required)
            m_requiredMask |= 1 << ((chord.root + tone) % 12);
        for (int tone : chord.optional)
            m_optionalMask |= 1 << ((chord.root + tone) % 12);
        if (chord.bass >= 0)
            m_requiredMask |= 1 << chord.bass;
        m_lowest = chord.bass >= 0 ? chord.bass : chord.root;
        // A triad needs four strings to sound full; a power chord three.
        m_minStrings = std::min<int>(int(open.size()),
                                     chord.required.size() + chord.optional.size() <= 2 ? 3 : 4);
        m_frets.fill(-1);
    }

    QList<Candidate> run() {
        visit(0, 0, 0, 0, 0, 0);
        return m_found;
    }

private:
    int pitchAt(int string, int fret) const { return (m_open[string] + fret) % 12; }

    // phase: 0 before the first played string, 1 while playing, 2 after the last. `heard` holds
    // the pitch classes sounded so far, `sounding` the strings played.
    void visit(int string, int phase, int lowest, int highest, int heard, int sounding) {
        const int left = int(m_open.size()) - string;
        // Too few strings left for the tones still missing, or for a full enough chord.
        if (std::popcount(unsigned(m_requiredMask & ~heard)) > (phase == 2 ? 0 : left) ||
            sounding + (phase == 2 ? 0 : left) < m_minStrings)
            return;
        if (left == 0) {
            finish();
            return;
        }
        // Unplayed: before the first or after the last played string only.
        m_frets[string] = -1;
        visit(string + 1, phase == 0 ? 0 : 2, lowest, highest, heard, sounding);
        if (phase == 2)
            return;
        for (int fret = 0; fret <= m_maxFret; ++fret) {
            const int pitch = pitchAt(string, fret);
            if (!m_allowed[pitch])
                continue;
            // The lowest played string sounds the bass of a slash chord.
            if (phase == 0 && m_chord.bass >= 0 && pitch != m_chord.bass)
                continue;
            if (phase != 0 && m_bassOnly && pitch == m_chord.bass)
                continue;
            int low = lowest;
            int high = highest;
            if (fret > 0) {
                low = low == 0 ? fret : std::min(low, fret);
                high = std::max(high, fret);
                if (high - low > 3)
                    continue;
            }
            m_frets[string] = fret;
            visit(string + 1, 1, low, high, heard | (1 << pitch), sounding + 1);
        }
        m_frets[string] = -1;
    }

    void finish() {
        int sounding = 0;
        int mask = 0;
        int first = -1;
        for (int s = 0; s < m_open.size(); ++s) {
            if (m_frets[s] < 0)
                continue;
            if (first < 0)
                first = s;
            ++sounding;
            mask |= 1 << pitchAt(s, m_frets[s]);
        }
        if (sounding < m_minStrings || (mask & m_requiredMask) != m_requiredMask)
            return;
        const int strings = int(m_open.size());
        const Hold hold = holdFrets(m_frets.data(), strings);
        if (hold.fingers > 4)
            return;
        const std::array<int, 8>& frets = m_frets;

        const bool bassRight = pitchAt(first, m_frets[first]) == m_lowest;
        const int missing = std::popcount(unsigned(m_optionalMask & ~mask));
        int lowestFret = 0;
        int highestFret = 0;
        for (int s = 0; s < strings; ++s) {
            if (frets[s] > 0 && (lowestFret == 0 || frets[s] < lowestFret))
                lowestFret = frets[s];
            highestFret = std::max(highestFret, frets[s]);
        }
        int last = first;
        bool open = false;
        int fretSum = 0;
        for (int s = 0; s < strings; ++s) {
            open = open || frets[s] == 0;
            fretSum += std::max(frets[s], 0);
            if (frets[s] >= 0)
                last = s;
        }
        // The E and A shapes and their kin: the root on one of the two lowest strings, and the
        // index finger's barre from it (or another finger's from the next string) up to the
        // highest string played.
        const bool hasIndexBarre = hold.count > 0 && hold.barres[0].fret == lowestFret;
        const bool rootBarre =
            m_chord.bass < 0 && first <= 1 &&
            std::any_of(hold.barres, hold.barres + hold.count, [&](const Voicing::Barre& barre) {
                const int from = barre.fret == lowestFret ? first : first + 1;
                return barre.from == from && barre.to == last;
            });
        // A triad without its fifth sounds thin: every full one comes first.
        const bool thin = missing > 0 && m_chord.required.size() + m_chord.optional.size() <= 3;
        // Open position: the chords of the first three frets with open strings (or a lone
        // fourth-fret note over the second fret with an open bass or three open strings, as in
        // Aadd9), the highest string
        // played and sounding full (five strings or more, an open bass or every tone). An index
        // finger's barre must reach the highest string: stopping short of an open one is a
        // stretch.
        int openStrings = 0;
        int atFour = 0;
        for (int fret : frets) {
            openStrings += fret == 0 ? 1 : 0;
            atFour += fret == 4 ? 1 : 0;
        }
        const bool pinkyOnFour = highestFret == 4 && lowestFret == 2 && atFour == 1 &&
                                 ((openStrings >= 2 && frets[first] == 0) || openStrings >= 3);
        const bool openPosition = (highestFret <= 3 || pinkyOnFour) && open &&
                                  last == strings - 1 &&
                                  (sounding >= 5 || frets[first] == 0 || missing == 0) &&
                                  (!hasIndexBarre || hold.barres[0].to == last);
        // Then the barre shapes up the neck, the other closed shapes, and last the shapes that
        // mix open strings with fretted notes further up.
        const int category = openPosition ? 0 : rootBarre ? 1 : !open ? 2 : 3;
        const int where = category == 0 ? 0 : category == 3 ? highestFret : lowestFret;
        // A tone of the triad right above the bass, as in the E, A and C shapes: the fifth,
        // else the third, rather than a tone stacked on top.
        int second = first + 1;
        while (second < strings && frets[second] < 0)
            ++second;
        const int above =
            second < strings ? (pitchAt(second, frets[second]) - m_lowest + 12) % 12 : 0;
        const int secondTone = above == 7 ? 0 : above == 3 || above == 4 ? 1 : 2;
        Candidate candidate;
        candidate.frets = frets;
        candidate.hold = hold;
        // In open position the nearer the nut the better; up the neck, the fewer fingers.
        candidate.rank = {bassRight ? 0 : 1,
                          thin ? 1 : 0,
                          category,
                          where,
                          -sounding,
                          secondTone,
                          missing,
                          category == 0 ? fretSum : hold.fingers,
                          category == 0 ? hold.fingers : fretSum};
        m_found.append(candidate);
    }

    const ChordName& m_chord;
    const QList<int>& m_open;
    const int m_maxFret;
    std::array<bool, 12> m_allowed{};
    int m_requiredMask = 0;
    int m_optionalMask = 0;
    int m_lowest = 0;
    bool m_bassOnly = false;
    int m_minStrings = 4;
    std::array<int, 8> m_frets{};
    QList<Candidate> m_found;
};

// A voicing that is a better one with an edge string left out adds nothing to the list.
bool isPartOf(const std::array<int, 8>& part, const Voicing& whole) {
    for (int s = 0; s < whole.frets.size(); ++s)
        if (part[s] >= 0 && part[s] != whole.frets[s])
            return false;
    return true;
}

QList<Voicing> compute(const QString& name, const Tuning& tuning, int capo) {
    const ChordName chord = ChordName::parse(name);
    if (!chord.isChord() || capo < 0 || capo > 11 || tuning.strings.isEmpty())
        return {};
    QList<int> open = tuning.strings;
    for (int& note : open)
        note += capo;
    QList<Candidate> found = Search(chord, open, ChordVoicings::neckFrets - capo).run();
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    QList<Voicing> voicings;
    for (const Candidate& candidate : found) {
        if (std::any_of(voicings.begin(), voicings.end(),
                        [&](const Voicing& kept) { return isPartOf(candidate.frets, kept); }))
            continue;
        Voicing voicing;
        voicing.frets = QList<int>(candidate.frets.begin(), candidate.frets.begin() + open.size());
        voicing.fingers = candidate.hold.fingers;
        voicing.barres = QList<Voicing::Barre>(candidate.hold.barres,
                                               candidate.hold.barres + candidate.hold.count);
        voicings.append(voicing);
        if (voicings.size() == ChordVoicings::maxVoicings)
            break;
    }
    return voicings;
}

} // namespace

QString Tuning::notes() const {
    if (noteNames.size() == strings.size())
        return noteNames.join(u' ');
    QStringList names;
    for (int note : strings)
        names.append(QString::fromLatin1(kNoteNames[note % 12]));
    return names.join(u' ');
}

Tuning Tuning::standard() {
    return named().first();
}

const QList<Tuning>& Tuning::named() {
    static const QList<Tuning> tunings{
        {QStringLiteral("Standard"), {40, 45, 50, 55, 59, 64}, {}},
        {QStringLiteral("Drop D"), {38, 45, 50, 55, 59, 64}, {}},
        {QStringLiteral("DADGAD"), {38, 45, 50, 55, 57, 62}, {}},
        {QStringLiteral("Open G"), {38, 43, 50, 55, 59, 62}, {}},
        {QStringLiteral("Open D"), {38, 45, 50, 54, 57, 62}, {}},
        {QStringLiteral("Half-step down"),
         {39, 44, 49, 54, 58, 63},
         QStringLiteral("Eb Ab Db Gb Bb Eb").split(u' ')},
    };
    return tunings;
}

std::optional<Tuning> Tuning::find(const QString& text) {
    const QString wanted = comparable(text);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Tuning& tuning : named())
        if (comparable(tuning.name) == wanted)
            return tuning;
    if (wanted == u"eb" || wanted == u"halfstep" || wanted == u"halfstepdown")
        return named().last();
    QStringList names;
    if (const auto strings = stringsFromNotes(text.trimmed(), &names)) {
        for (const Tuning& tuning : named())
            if (tuning.strings == *strings)
                return tuning;
        return Tuning{names.join(u' '), *strings, names};
    }
    return std::nullopt;
}

int Voicing::lowestFret() const {
    int lowest = 0;
    for (int fret : frets)
        if (fret > 0 && (lowest == 0 || fret < lowest))
            lowest = fret;
    return lowest;
}

int Voicing::highestFret() const {
    int highest = 0;
    for (int fret : frets)
        highest = std::max(highest, fret);
    return highest;
}

int Voicing::soundingStrings() const {
    return int(std::count_if(frets.begin(), frets.end(), [](int fret) { return fret >= 0; }));
}

bool Voicing::isOpenPosition() const {
    return highestFret() <= 3 && frets.contains(0);
}

QString Voicing::text() const {
    QStringList parts;
    for (int fret : frets)
        parts.append(fret < 0 ? QStringLiteral("x") : QString::number(fret));
    return parts.join(u' ');
}

Voicing Voicing::mirrored() const {
    Voicing mirror = *this;
    std::reverse(mirror.frets.begin(), mirror.frets.end());
    const int last = int(frets.size()) - 1;
    for (Voicing::Barre& barre : mirror.barres)
        barre = {barre.fret, last - barre.to, last - barre.from};
    return mirror;
}

Voicing ChordVoicings::fingered(const QList<int>& frets) {
    Voicing voicing;
    voicing.frets = frets;
    const Hold hold = holdFrets(frets.constData(), int(frets.size()));
    voicing.fingers = hold.fingers;
    voicing.barres = QList<Voicing::Barre>(hold.barres, hold.barres + hold.count);
    return voicing;
}

QList<Voicing> ChordVoicings::voicingsFor(const QString& name, const Tuning& tuning, int capo) {
    static QMutex mutex;
    static QHash<QString, QList<Voicing>> cache;
    QString key = name;
    key += u'|';
    for (int note : tuning.strings)
        key += QString::number(note) + u',';
    key += u'|' + QString::number(capo);
    {
        const QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QList<Voicing> voicings = compute(name, tuning, capo);
    const QMutexLocker lock(&mutex);
    // A song holds a few dozen names; a collection a few hundred. Bounded all the same.
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(key, voicings);
    return voicings;
}
