#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRect>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

struct SheetDocument;
struct Tuning;

// Application-wide settings the screens read, the one action on them (opening the help page),
// the window's remembered place on the desktop, and the viewers' zoom, kept between runs.
class AppSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The help page in the language shown.
    Q_PROPERTY(QUrl helpUrl READ helpUrl NOTIFY languageChanged)
    // The language chosen in the drawer: "ja", "en", or empty to follow the system's.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // The chord sheet's scale in the viewers, 1.0 for 100 %.
    Q_PROPERTY(qreal sheetZoom READ sheetZoom WRITE setSheetZoom NOTIFY sheetZoomChanged)
    // The zoom step "fit": each page as large as fits the page area, 50 % to 100 %.
    Q_PROPERTY(bool sheetFit READ sheetFit NOTIFY sheetFitChanged)
    // How transposed chords are spelled: a ChordSpelling value (0 sharps, 1 flats, 2 auto).
    Q_PROPERTY(
        int chordSpelling READ chordSpelling WRITE setChordSpelling NOTIFY chordSpellingChanged)
    // The dark look for dim stages, for the whole window.
    Q_PROPERTY(bool darkTheme READ darkTheme WRITE setDarkTheme NOTIFY darkThemeChanged)
    // The folder a sync engine carries between machines, kept in step with the library; empty
    // when the library lives in its database only.
    Q_PROPERTY(
        QString libraryFolder READ libraryFolder WRITE setLibraryFolder NOTIFY libraryFolderChanged)
    // The strip of chord diagrams at the top of the viewers.
    Q_PROPERTY(
        bool chordDiagrams READ chordDiagrams WRITE setChordDiagrams NOTIFY chordDiagramsChanged)
    // The tuning the diagrams are worked out for: the name of one of Tuning::named().
    Q_PROPERTY(QString tuning READ tuning WRITE setTuning NOTIFY tuningChanged)
    // The names of the tunings offered, in their order.
    Q_PROPERTY(QStringList tunings READ tunings CONSTANT)
    // Every diagram mirrored, for a player who frets with the right hand.
    Q_PROPERTY(bool leftHanded READ leftHanded WRITE setLeftHanded NOTIFY leftHandedChanged)
    // How chord names are shown, on screen and paper: a ChordNotation::Notation value.
    Q_PROPERTY(
        int chordNotation READ chordNotation WRITE setChordNotation NOTIFY chordNotationChanged)
    // With a capo on, the chord that sounds beside each shape.
    Q_PROPERTY(bool soundingChords READ soundingChords WRITE setSoundingChords NOTIFY
                   soundingChordsChanged)

public:
    // Not default-constructible, so that QML takes the process-wide instance from create().
    explicit AppSettings(QObject* parent);

    static AppSettings* create(QQmlEngine*, QJSEngine*);

    // The build's help address, or the help page installed with the program, in the language
    // shown (help_en.html for English).
    QUrl helpUrl() const;
    // Hands the help page to the user's browser. A refusal is logged as "Could not launch <url>".
    Q_INVOKABLE bool openHelp();

    // Places `window` where it was when the program last closed (or at the first-run size,
    // centred), shows it, and remembers its place again when it closes.
    Q_INVOKABLE void showWindow(QQuickWindow* window);

    // A client size that shows the song list beside a readable chord sheet and still fits a
    // 1366×768 screen with a panel and window decorations.
    static constexpr QSize firstRunSize{1100, 660};
    // The window manager's decoration is known only once a window is shown. Until it has been
    // measured, room is kept for a generous title bar, so that the window never opens with it
    // above the screen.
    static constexpr QMargins unmeasuredFrame{8, 48, 8, 8};

    qreal sheetZoom() const { return m_sheetZoom; }
    // Clamped to the smallest and largest step; stored at once. Leaves "fit".
    void setSheetZoom(qreal zoom);
    // One step up or down the zoom ladder, and back to 100 %. In "fit" a step starts from
    // `shown`, the size the page in view has (when given), and leaves "fit".
    Q_INVOKABLE void zoomIn(qreal shown = 0);
    Q_INVOKABLE void zoomOut(qreal shown = 0);
    Q_INVOKABLE void resetZoom();
    bool sheetFit() const { return m_sheetFit; }
    Q_INVOKABLE void fitZoom() { setSheetFit(true); }

    int chordSpelling() const { return m_chordSpelling; }
    // Stored at once; a value that is no spelling is ignored.
    void setChordSpelling(int spelling);
    bool darkTheme() const { return m_darkTheme; }
    void setDarkTheme(bool dark);
    QString libraryFolder() const { return m_libraryFolder; }
    // Stored at once; a folder dialog's file: URL is taken as its local path.
    void setLibraryFolder(const QString& folder);
    Q_INVOKABLE void setLibraryFolderUrl(const QUrl& url) { setLibraryFolder(url.toLocalFile()); }

    QString language() const { return m_language; }
    // Stored at once and shown at once: the catalogs of the language it resolves to are
    // installed and every engine that took this object retranslates its bindings. Anything else
    // than "ja", "en" or empty is taken as empty.
    void setLanguage(const QString& language);
    // Installs the catalogs of the stored setting and makes its language's locale the default;
    // for start-up, before any window exists.
    void applyLanguage();

    bool chordDiagrams() const { return m_chordDiagrams; }
    void setChordDiagrams(bool shown);
    Q_INVOKABLE void toggleChordDiagrams() { setChordDiagrams(!m_chordDiagrams); }
    QString tuning() const { return m_tuning; }
    // A name that is no offered tuning is ignored.
    void setTuning(const QString& name);
    QStringList tunings() const;
    // The chosen tuning itself.
    Tuning diagramTuning() const;
    bool leftHanded() const { return m_leftHanded; }
    void setLeftHanded(bool left);
    int chordNotation() const { return m_chordNotation; }
    // A value that is no notation is ignored.
    void setChordNotation(int notation);
    bool soundingChords() const { return m_soundingChords; }
    void setSoundingChords(bool shown);

    // The voicing the player picked for `chord` in `tuning`, as Voicing::text() gives it; empty
    // for the first one.
    Q_INVOKABLE QString voicingPick(const QString& tuning, const QString& chord) const;
    // Kept at once; an empty `frets` forgets the pick.
    Q_INVOKABLE void setVoicingPick(const QString& tuning, const QString& chord,
                                    const QString& frets);
    // The chord settings as paper takes them: notation, capo names, diagrams and picks.
    void applyToPaper(SheetDocument& document) const;

signals:
    void sheetZoomChanged();
    void sheetFitChanged();
    void chordSpellingChanged();
    void darkThemeChanged();
    void libraryFolderChanged();
    void chordDiagramsChanged();
    void tuningChanged();
    void leftHandedChanged();
    void chordNotationChanged();
    void soundingChordsChanged();
    void voicingPicksChanged();
    // After the language shown changed: texts made in C++ and kept are made again.
    void languageChanged();

private:
    void setSheetFit(bool fit);

    qreal m_sheetZoom = 1.0;
    bool m_sheetFit = false;
    int m_chordSpelling = 0;
    bool m_darkTheme = false;
    QString m_libraryFolder;
    bool m_chordDiagrams = false;
    QString m_tuning;
    bool m_leftHanded = false;
    int m_chordNotation = 0;
    bool m_soundingChords = false;
    QVariantMap m_voicingPicks;
    QString m_language;
    QList<QPointer<QQmlEngine>> m_engines;
};

AppSettings& appSettings();

// The rectangle to open a window's contents at: `saved` moved and shrunk as little as needed for
// the whole window, its `frame` (title bar and borders) included, to lie within `available`, or
// `preferred` centred there when nothing was saved.
QRect fitWindowGeometry(const QRect& saved, const QRect& available, const QSize& preferred,
                        const QMargins& frame = {});
