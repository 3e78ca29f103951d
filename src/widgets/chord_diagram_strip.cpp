/*
 * Turns a list of chord names into the diagram maps QML shows, and draws one such diagram. The
 * strip's setters and the settings' signals all lead to rebuild(), which works out voicings, picks
 * and titles afresh and replaces the list when it differs. A tap goes the other way: stepVoicing()
 * writes the pick to the settings, and the strip follows through their signal. The item shares no
 * state with the strip; it looks its voicing up again from its own properties.
 */
#include "widgets/chord_diagram_strip.h"

#include "app/app_settings.h"
#include "sheet/chord_diagram_painter.h"
#include "sheet/page_geometry.h"

#include <QPainter>

ChordDiagramStrip::ChordDiagramStrip(QObject* parent)
    : QObject(parent) {
    AppSettings& settings = appSettings();
    // The braced list needs one common pointer type, so a signal with other parameters must be
    // connected separately.
    for (const auto signal :
         {&AppSettings::tuningChanged, &AppSettings::voicingPicksChanged,
          &AppSettings::soundingChordsChanged, &AppSettings::chordNotationChanged})
        connect(&settings, signal, this, &ChordDiagramStrip::rebuild);
}

void ChordDiagramStrip::setChords(const QStringList& chords) {
    if (chords == m_chords)
        return;
    m_chords = chords;
    // Emitted before rebuild(), so a handler of chordsChanged still reads the previous diagrams;
    // diagramsChanged tells of the new ones.
    emit chordsChanged();
    rebuild();
}

void ChordDiagramStrip::setCapo(int capo) {
    if (capo == m_capo)
        return;
    m_capo = capo;
    emit chordsChanged();
    rebuild();
}

void ChordDiagramStrip::setShapeKey(const QString& key) {
    if (key == m_shapeKey)
        return;
    m_shapeKey = key;
    emit chordsChanged();
    rebuild();
}

void ChordDiagramStrip::rebuild() {
    const AppSettings& settings = appSettings();
    const Tuning tuning = settings.diagramTuning();
    ChordDisplay::ShapeKey key;
    key.key = MusicKey::parse(m_shapeKey);
    key.capo = m_capo;
    QVariantList diagrams;
    diagrams.reserve(m_chords.size());
    for (const QString& chord : m_chords) {
        const QList<Voicing> voicings = ChordVoicings::voicingsFor(chord, tuning);
        const int index =
            ChordDisplay::pickedVoicing(voicings, settings.voicingPick(tuning.name, chord));
        diagrams.append(QVariantMap{
            {QStringLiteral("name"), chord},
            {QStringLiteral("label"),
             ChordDisplay::diagramName(
                 chord, key,
                 {ChordNotation::Notation(settings.chordNotation()), settings.soundingChords()})},
            {QStringLiteral("index"), index},
            {QStringLiteral("count"), int(voicings.size())},
            {QStringLiteral("frets"), index < 0 ? QString() : voicings[index].text()},
        });
    }
    // A settings change that leaves every map equal ends here, so views keep their delegates.
    if (diagrams == m_diagrams)
        return;
    m_diagrams = diagrams;
    emit diagramsChanged();
}

void ChordDiagramStrip::stepVoicing(int index) {
    if (index < 0 || index >= m_diagrams.size())
        return;
    const QVariantMap diagram = m_diagrams[index].toMap();
    const int count = diagram.value(QStringLiteral("count")).toInt();
    // With one voicing or none there is nothing to step to, and the modulo below needs a size
    // above zero.
    if (count < 2)
        return;
    const QString chord = diagram.value(QStringLiteral("name")).toString();
    const Tuning tuning = appSettings().diagramTuning();
    const QList<Voicing> voicings = ChordVoicings::voicingsFor(chord, tuning);
    // Of three voicings, index 1 gives 2, whose text is stored; index 2 gives 3 % 3 = 0, stored as
    // an empty pick.
    const int next = (diagram.value(QStringLiteral("index")).toInt() + 1) % int(voicings.size());
    // The first voicing is no pick: a better first one from a later version is then shown.
    appSettings().setVoicingPick(tuning.name, chord, next == 0 ? QString() : voicings[next].text());
}

ChordDiagramItem::ChordDiagramItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &ChordDiagramItem::changed, this, [this] { update(); });
}

void ChordDiagramItem::setChord(const QString& chord) {
    if (chord == m_chord)
        return;
    m_chord = chord;
    emit changed();
}

void ChordDiagramItem::paint(QPainter* painter) {
    // An empty or unknown tuning name falls back to the standard tuning.
    const Tuning tuning = Tuning::find(m_tuning).value_or(Tuning::standard());
    const QList<Voicing> voicings = ChordVoicings::voicingsFor(m_chord, tuning);
    const int index = ChordDisplay::pickedVoicing(voicings, m_frets);
    ChordDiagramPainter::Style style;
    style.ink = m_ink;
    // Sizes follow the item's height down to a floor: at 120 the name gets int(16.8) = 16 and the
    // small text 12; at 60 they stop at 10 and 8.
    style.nameFont = PageGeometry::chordFont(int(std::max(10.0, height() * 0.14)));
    style.smallFont = PageGeometry::textFont(std::max(8.0, height() * 0.1));
    ChordDiagramPainter::paint(
        *painter, QRectF(0, 0, width(), height()), m_label.isEmpty() ? m_chord : m_label,
        index < 0 ? Voicing{} : voicings[index], int(tuning.strings.size()), m_leftHanded, style);
}
