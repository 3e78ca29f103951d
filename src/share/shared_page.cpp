#include "share/shared_page.h"

#include "util/capo_shapes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <limits>

using ChordNotation::Notation;

namespace {

struct NotationName {
    Notation notation;
    QLatin1StringView name;
};
constexpr NotationName notationNames[] = {
    {Notation::Letters, QLatin1StringView("letters")},
    {Notation::Nashville, QLatin1StringView("nashville")},
    {Notation::Roman, QLatin1StringView("roman")},
    {Notation::German, QLatin1StringView("german")},
    {Notation::Solfege, QLatin1StringView("solfege")},
};

QString notationName(Notation notation) {
    for (const NotationName& known : notationNames) {
        if (known.notation == notation)
            return known.name;
    }
    return QStringLiteral("letters");
}

// Numbers and numerals count from a key; the other notations name the notes themselves.
bool countsFromKey(Notation notation) {
    return notation == Notation::Nashville || notation == Notation::Roman;
}

// A song chord list longer than this is no song: the rest is not looked at.
constexpr qsizetype maxSongChords = 256;

// The key at the start of an information value: "E" of "E (shapes in D)".
QString leadingKey(const QString& value) {
    const qsizetype paren = value.indexOf(QStringLiteral(" ("));
    return paren < 0 ? value : value.left(paren);
}

// Rows before the first one that is not empty; the song's information stands after them.
bool onlyEmptyRowsBefore(const QList<ChordSheetRow>& rows, qsizetype index) {
    return std::all_of(rows.cbegin(), rows.cbegin() + index,
                       [](const ChordSheetRow& row) { return row.isEmptyLine(); });
}

// One follower's page: every chord moved from the leader's by the same shift, to the shapes of
// the follower's capo, and written in the follower's notation.
class FollowerPage {
public:
    FollowerPage(const SharedPage& page, const FollowerView& view)
        : m_page(page)
        , m_shift(std::clamp(view.shift, minFollowerShift, maxFollowerShift))
        , m_capo(view.capo < 0 ? page.capo : std::min(view.capo, maxFollowerCapo))
        , m_notation(view.notation)
        , m_diagrams(view.diagrams)
        , m_leaderOffset(page.capo - page.songCapo)
        , m_shapeShift(m_shift + page.capo - m_capo)
        , m_spelling(followerSpelling(page, m_shapeShift))
        , m_soundSpelling(followerSpelling(page, m_shift + m_leaderOffset))
        , m_key(page.key) {
        // The leader's own view needs nothing rewritten.
        m_rewriteInfo = m_shapeShift != 0 || m_capo != page.capo ||
                        (m_notation != Notation::Letters && !countsFromKey(m_notation));
    }

    QJsonObject message(const QJsonObject* diagrams) {
        QJsonArray rows;
        const QList<ChordSheetRow>& pageRows = m_page.page.rows;
        bool headerSeen = false;
        for (qsizetype i = 0; i < pageRows.size(); ++i) {
            const ChordSheetRow& row = pageRows[i];
            const bool header = m_page.pageIndex == 0 && !headerSeen &&
                                row.kind == ChordSheetRow::Kind::SongInfo &&
                                onlyEmptyRowsBefore(pageRows, i);
            if (!headerSeen && m_page.pageIndex == 0 && !row.isEmptyLine()) {
                headerSeen = true;
                // A capo of the follower's own where the song has no information to add it to.
                if (!header && m_rewriteInfo && capoShown())
                    rows.append(infoJson(QList<SongInfoItem>{}, true));
            }
            if (row.kind == ChordSheetRow::Kind::SongInfo) {
                const MusicKey named = namedShapeKey(row, m_leaderOffset);
                if (named.isValid())
                    m_key = named;
                if (m_rewriteInfo) {
                    const QJsonObject info = infoJson(row.info, header);
                    if (!info.value(QStringLiteral("t")).toString().isEmpty())
                        rows.append(info);
                    continue;
                }
            }
            rows.append(rowJson(row));
        }
        QJsonObject message{
            {QStringLiteral("type"), QStringLiteral("page")},
            {QStringLiteral("song"), m_page.songName},
            {QStringLiteral("artist"), m_page.artistName},
            {QStringLiteral("shift"), m_page.keyShift},
            {QStringLiteral("own"), m_shift},
            {QStringLiteral("page"), m_page.isEmpty() ? 0 : m_page.pageIndex + 1},
            {QStringLiteral("pages"), m_page.pageCount},
            {QStringLiteral("next"), m_page.nextSongName},
            {QStringLiteral("capo"), m_capo},
            {QStringLiteral("leaderCapo"), m_page.capo},
            {QStringLiteral("notation"), notationName(m_notation)},
            {QStringLiteral("key"),
             m_page.key.isValid() ? keyText(spelledKey(m_page.key)) : QString()},
            {QStringLiteral("inferred"), m_page.keyInferred && m_page.key.isValid()},
            {QStringLiteral("rows"), rows},
        };
        if (m_diagrams)
            message.insert(QStringLiteral("diagrams"), diagrams ? *diagrams : this->diagrams());
        return message;
    }

private:
    // The leader's chord as this follower reads it, in `key` (the leader's shapes' key).
    QString chord(const QString& name, const MusicKey& key) const {
        if (countsFromKey(m_notation) && key.isValid())
            return ChordNotation::notate(name, key, m_notation);
        return ChordNotation::notate(shape(name, key), {}, m_notation);
    }
    // The leader's shape in `key` as the follower's shape: spelled in the key of the shapes
    // where the leader leaves the spelling to the key (Auto) and the key is known, else with the
    // leader's sharps or flats.
    QString shape(const QString& name, const MusicKey& key) const {
        if (m_page.spelling == ChordSpelling::Auto && key.isValid() && m_shapeShift != 0)
            return ChordNotation::transpose(name, m_shapeShift, key.transposed(m_shapeShift));
        return ChordSourceUtil::convertKey(name, m_shapeShift, m_spelling);
    }
    // A key's name moved `shift` semitones, spelled as a key is (Auto) or with the leader's
    // sharps or flats; the rest of the name ("minor") as it is.
    QString movedKey(const QString& name, int shift, ChordSpelling spelling) const {
        const MusicKey key = MusicKey::parse(name);
        if (m_page.spelling == ChordSpelling::Auto && key.isValid())
            return shift == 0 ? name : ChordNotation::transpose(name, shift, key.transposed(shift));
        return ChordSourceUtil::convertKey(name, shift, spelling);
    }
    // The key of the leader's shapes as the follower's shapes are spelled.
    QString spelledKey(const MusicKey& key) const {
        if (m_page.spelling == ChordSpelling::Auto && m_shapeShift != 0)
            return key.transposed(m_shapeShift).name();
        // A whole octave moves nothing but spells the name anew.
        return ChordSourceUtil::convertKey(key.name(), m_shapeShift == 0 ? 12 : m_shapeShift,
                                           m_spelling);
    }
    // A key's name in the information line: the note names of the follower's notation, letters
    // for numbers and numerals (the key is what they count from).
    QString keyText(const QString& name) const {
        return countsFromKey(m_notation) ? name : ChordNotation::notate(name, {}, m_notation);
    }
    bool capoShown() const { return m_capo != m_page.songCapo && m_capo > 0; }

    QJsonObject rowJson(const ChordSheetRow& row) const {
        switch (row.kind) {
        case ChordSheetRow::Kind::Comment:
            return {{QStringLiteral("k"), QStringLiteral("c")}, {QStringLiteral("t"), row.text}};
        case ChordSheetRow::Kind::TextTable:
            return {{QStringLiteral("k"), QStringLiteral("t")}, {QStringLiteral("t"), row.text}};
        case ChordSheetRow::Kind::TabBlock:
            return {{QStringLiteral("k"), QStringLiteral("b")}, {QStringLiteral("t"), row.text}};
        case ChordSheetRow::Kind::SongInfo:
            return {{QStringLiteral("k"), QStringLiteral("i")},
                    {QStringLiteral("t"), ChordSourceUtil::songInfoText(row.info)}};
        case ChordSheetRow::Kind::LyricLine: {
            // [position in t, name, 1 for an annotation]
            QJsonArray chords;
            for (const ChordSheetChord& c : row.chords) {
                chords.append(QJsonArray{qint64(c.position),
                                         c.annotation ? c.name : chord(c.name, m_key),
                                         c.annotation ? 1 : 0});
            }
            return {{QStringLiteral("k"), QStringLiteral("l")},
                    {QStringLiteral("t"), row.text},
                    {QStringLiteral("ch"), chords}};
        }
        case ChordSheetRow::Kind::ChordTable:
            break;
        }
        QJsonArray cells;
        for (const ChordSheetCell& cell : row.cells) {
            if (cell.blank) {
                cells.append(QJsonValue::Null);
                continue;
            }
            QJsonArray texts;
            for (const QString& text : cell.slotTexts)
                texts.append(chord(text, m_key));
            cells.append(texts);
        }
        return {{QStringLiteral("k"), QStringLiteral("h")}, {QStringLiteral("cells"), cells}};
    }

    // The song's information for this follower: keys as they sound in the follower's key and,
    // on the song's first line, the follower's capo in place of the leader's. The forms are the
    // leader's viewer's: a key change under a capo names its shapes, and the song's own capo
    // shows as the song gives it.
    QJsonObject infoJson(const QList<SongInfoItem>& leaders, bool header) const {
        // Nobody plays another capo than the song's own: its capo stays as typed.
        const bool ownCapo = m_page.capo == m_page.songCapo && m_capo == m_page.songCapo;
        QList<SongInfoItem> items;
        qsizetype capoAt = -1;
        qsizetype keyAt = -1;
        QString shapesKey;
        for (SongInfoItem item : leaders) {
            if (item.field == u"key") {
                const QString named = leadingKey(item.value);
                // The leader's own shapes keep the leader's names.
                const QString itsShapes =
                    keyText(m_shapeShift == 0
                                ? ChordSourceUtil::convertKey(named, -m_leaderOffset, m_spelling)
                                : movedKey(named, m_shapeShift - m_leaderOffset, m_spelling));
                if (shapesKey.isEmpty())
                    shapesKey = itsShapes;
                item.value = keyText(movedKey(named, m_shift, m_soundSpelling));
                if (!header && capoShown()) {
                    item.value +=
                        QCoreApplication::translate("SharedPage", " (shapes in %1)").arg(itsShapes);
                }
                if (keyAt < 0)
                    keyAt = items.size();
            } else if (item.field == u"capo" && header && !ownCapo) {
                if (capoAt < 0)
                    capoAt = items.size();
                continue;
            }
            items.append(std::move(item));
        }
        if (header && !ownCapo) {
            QString value;
            if (capoShown()) {
                if (shapesKey.isEmpty() && m_page.key.isValid())
                    shapesKey = keyText(spelledKey(m_page.key));
                value = shapesKey.isEmpty()
                            ? QString::number(m_capo)
                            : QCoreApplication::translate("SharedPage", "%1: shapes in %2")
                                  .arg(m_capo)
                                  .arg(shapesKey);
            } else if (m_capo > 0) {
                // The song's own capo, which the leader does not play.
                value = QString::number(m_capo);
            }
            if (!value.isEmpty()) {
                // Where the song had it, else after the key, else first.
                const qsizetype at = capoAt >= 0 ? capoAt : keyAt >= 0 ? keyAt + 1 : 0;
                items.insert(at, SongInfoItem{QStringLiteral("capo"), value});
            }
        }
        return {{QStringLiteral("k"), QStringLiteral("i")},
                {QStringLiteral("t"), ChordSourceUtil::songInfoText(items)}};
    }

public:
    QJsonObject diagrams() const {
        QJsonArray chords;
        QSet<QString> seen;
        for (const SongChord& songChord : m_page.songChords) {
            if (chords.size() >= maxSharedDiagrams)
                break;
            const QString played = shape(songChord.name, songChord.key);
            if (seen.contains(played))
                continue;
            seen.insert(played);
            // Frets count from the capo: the shape's own voicings.
            const QList<Voicing> voicings = ChordVoicings::voicingsFor(played, m_page.tuning);
            if (voicings.isEmpty())
                continue;
            const Voicing& best = voicings.first();
            QJsonArray frets;
            for (const int fret : best.frets)
                frets.append(fret);
            QJsonArray barres;
            for (const Voicing::Barre& barre : best.barres)
                barres.append(QJsonArray{barre.fret, barre.from, barre.to});
            const QString label = chord(songChord.name, songChord.key);
            // Numbers name no shape: the letters go under them.
            chords.append(
                QJsonArray{label, countsFromKey(m_notation) && label != played ? played : QString(),
                           frets, barres});
        }
        return {{QStringLiteral("tuning"), m_page.tuning.name}, {QStringLiteral("chords"), chords}};
    }

private:
    const SharedPage& m_page;
    const int m_shift;
    const int m_capo;
    const Notation m_notation;
    const bool m_diagrams;
    // The leader's capo above the song's own, and the follower's shapes above the leader's.
    const int m_leaderOffset;
    const int m_shapeShift;
    const ChordSpelling m_spelling;
    // How the information line spells keys as they sound.
    const ChordSpelling m_soundSpelling;
    bool m_rewriteInfo = false;
    // The key of the leader's shapes at the row being written.
    MusicKey m_key;
};

} // namespace

FollowerView FollowerView::read(const QJsonObject& message, FollowerView current) {
    // Whole numbers only: anything else reads as this.
    constexpr int notWhole = std::numeric_limits<int>::min();
    const int shift = message.value(QStringLiteral("shift")).toInt(notWhole);
    if (shift != notWhole)
        current.shift = std::clamp(shift, minFollowerShift, maxFollowerShift);
    const QJsonValue capo = message.value(QStringLiteral("capo"));
    if (capo.isNull())
        current.capo = -1;
    else if (const int fret = capo.toInt(notWhole); fret != notWhole)
        current.capo = std::clamp(fret, -1, maxFollowerCapo);
    const QJsonValue notation = message.value(QStringLiteral("notation"));
    for (const NotationName& known : notationNames) {
        if (notation.isString() && notation.toString() == known.name)
            current.notation = known.notation;
    }
    const QJsonValue diagrams = message.value(QStringLiteral("diagrams"));
    if (diagrams.isBool())
        current.diagrams = diagrams.toBool();
    return current;
}

FollowerView FollowerView::read(const QJsonObject& message) {
    return read(message, FollowerView{});
}

int FollowerView::id() const {
    return (shift - minFollowerShift) | (std::max(capo, -1) + 1) << 4 | int(notation) << 8 |
           int(diagrams) << 11;
}

ChordSpelling followerSpelling(const SharedPage& page, int shift) {
    if (page.spelling != ChordSpelling::Auto)
        return page.spelling;
    if (page.keyChord.isEmpty())
        return ChordSpelling::Sharps;
    return ChordSourceUtil::isFlatKey(ChordSourceUtil::convertKey(page.keyChord, shift))
               ? ChordSpelling::Flats
               : ChordSpelling::Sharps;
}

QByteArray sharedPageMessage(const SharedPage& page, const FollowerView& view,
                             const QJsonObject* diagrams) {
    return QJsonDocument(FollowerPage(page, view).message(diagrams)).toJson(QJsonDocument::Compact);
}

QJsonObject sharedDiagrams(const SharedPage& page, const FollowerView& view) {
    return FollowerPage(page, view).diagrams();
}

bool sameDiagrams(const SharedPage& a, const SharedPage& b) {
    return a.songChords == b.songChords && a.tuning == b.tuning && a.capo == b.capo &&
           a.spelling == b.spelling && a.keyChord == b.keyChord;
}

MusicKey namedShapeKey(const ChordSheetRow& row, int capoOffset) {
    if (row.kind != ChordSheetRow::Kind::SongInfo)
        return {};
    for (const SongInfoItem& item : row.info) {
        if (item.field != u"key")
            continue;
        // Shown as it sounds: the shapes lie the leader's capo below.
        const MusicKey named = MusicKey::parse(leadingKey(item.value));
        if (named.isValid())
            return capoOffset == 0 ? named : named.transposed(-capoOffset);
    }
    return {};
}

namespace {

// The song's first chord as the leader shows it, annotations aside.
QString firstChord(const QList<ChordSheetPage>& pages) {
    for (const ChordSheetPage& page : pages) {
        for (const ChordSheetRow& row : page.rows) {
            for (const ChordSheetCell& cell : row.cells) {
                for (const QString& text : cell.slotTexts) {
                    if (!text.isEmpty())
                        return text;
                }
            }
            for (const ChordSheetChord& chord : row.chords) {
                if (!chord.annotation)
                    return chord.name;
            }
        }
    }
    return {};
}

} // namespace

SharedPage sharedSongPage(const QString& source, const QList<ChordSheetPage>& pages, int pageIndex,
                          int keyShift, int capo, ChordSpelling spelling) {
    SharedPage shared;
    if (pages.isEmpty())
        return shared;
    shared.pageCount = int(pages.size());
    shared.pageIndex = std::clamp(pageIndex, 0, shared.pageCount - 1);
    shared.page = pages.at(shared.pageIndex);
    shared.keyShift = keyShift;
    shared.spelling = spelling;
    shared.keyChord = firstChord(pages);
    shared.capo = std::clamp(capo, 0, maxFollowerCapo);
    shared.songCapo = CapoShapes::songCapo(source);
    const int capoOffset = shared.capo - shared.songCapo;

    // The song's key as written, moved as its chords are to the shapes shown; information rows
    // name the keys after it.
    const ChordNotation::SongKeys keys = ChordNotation::songKeys(source);
    const int shapeShift = keyShift - capoOffset;
    MusicKey key = shapeShift == 0 ? keys.key : keys.key.transposed(shapeShift);
    bool inferred = keys.inferred;
    QSet<QString> seen;
    const auto add = [&](const QString& name) {
        if (name.isEmpty() || seen.size() >= maxSongChords || seen.contains(name) ||
            !ChordName::parse(name).isChord())
            return;
        seen.insert(name);
        shared.songChords.append({name, key});
    };
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p == shared.pageIndex) {
            shared.key = key;
            shared.keyInferred = inferred && key.isValid();
        }
        for (const ChordSheetRow& row : pages[p].rows) {
            const MusicKey named = namedShapeKey(row, capoOffset);
            if (named.isValid()) {
                key = named;
                inferred = false;
            }
            for (const ChordSheetCell& cell : row.cells) {
                for (const QString& text : cell.slotTexts)
                    add(text);
            }
            for (const ChordSheetChord& chord : row.chords) {
                if (!chord.annotation)
                    add(chord.name);
            }
        }
    }
    return shared;
}
