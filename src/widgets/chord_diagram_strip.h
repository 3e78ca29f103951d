#pragma once

#include "util/chord_display.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>

// The diagrams of a song's chords at the top of a viewer: one for each shape the sheet names, in
// the order they first appear, in the tuning the settings choose. A tap steps a chord through
// its voicings; the one picked is kept for that chord name in that tuning.
class ChordDiagramStrip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The shapes the sheet names, as ChordSheetPages gives them.
    Q_PROPERTY(QStringList chords READ chords WRITE setChords NOTIFY chordsChanged)
    // The capo the shapes are played with and the key they are in, for the sounding chord.
    Q_PROPERTY(int capo READ capo WRITE setCapo NOTIFY chordsChanged)
    Q_PROPERTY(QString shapeKey READ shapeKey WRITE setShapeKey NOTIFY chordsChanged)
    // One map a diagram: name (the shape), label (its title), index and count of its voicings,
    // frets (Voicing::text() of the one shown; empty when it has none).
    Q_PROPERTY(QVariantList diagrams READ diagrams NOTIFY diagramsChanged)

public:
    explicit ChordDiagramStrip(QObject* parent = nullptr);

    QStringList chords() const { return m_chords; }
    void setChords(const QStringList& chords);
    int capo() const { return m_capo; }
    void setCapo(int capo);
    QString shapeKey() const { return m_shapeKey; }
    void setShapeKey(const QString& key);
    QVariantList diagrams() const { return m_diagrams; }

    // The next voicing of diagram `index`, after the last the first again; kept.
    Q_INVOKABLE void stepVoicing(int index);

signals:
    void chordsChanged();
    void diagramsChanged();

private:
    void rebuild();

    QStringList m_chords;
    int m_capo = 0;
    QString m_shapeKey;
    QVariantList m_diagrams;
};

// One diagram, drawn with ChordDiagramPainter from the voicings of `chord` in `tuning`.
class ChordDiagramItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chord MEMBER m_chord WRITE setChord NOTIFY changed)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY changed)
    // Voicing::text() of the voicing to draw; the first when it is none of them.
    Q_PROPERTY(QString frets MEMBER m_frets NOTIFY changed)
    Q_PROPERTY(QString tuning MEMBER m_tuning NOTIFY changed)
    Q_PROPERTY(bool leftHanded MEMBER m_leftHanded NOTIFY changed)
    Q_PROPERTY(QColor ink MEMBER m_ink NOTIFY changed)

public:
    explicit ChordDiagramItem(QQuickItem* parent = nullptr);
    void setChord(const QString& chord);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QString m_chord;
    QString m_label;
    QString m_frets;
    QString m_tuning;
    bool m_leftHanded = false;
    QColor m_ink = Qt::black;
};
