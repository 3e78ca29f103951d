/*
 * Checks the theme's colours and the stage and chord settings against the real application window.
 * A probe object created in the window's own engine exposes Theme, and colour() reads it in either
 * mode by switching the application's dark setting. The contrast rows, the page-switch test and
 * its colour comparisons all go through that helper, so they share that setting, and init() puts
 * it back to light before each test. A scan of the QML sources backs this up by rejecting colours
 * written outside Theme.qml. The restart tests need no window: they build one AppSettings after
 * another over the same stored values.
 */
#include "ui/page_key_press.h"
#include "ui_fixture.h"

#include "app/app_settings.h"
#include "app/route_table.h"
#include "print/sheet_document.h"
#include "views/view_song.h"

#include <QColor>
#include <QDirIterator>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QUuid>

#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// WCAG 2 relative luminance of an opaque colour.
double luminance(const QColor& c) {
    // Undoes the sRGB transfer curve, with its short linear part near black, because luminance has
    // to be summed from linear light. A channel of 0.5 becomes about 0.214.
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1. Alpha is not looked at: blend a
    // translucent colour first.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A translucent colour as it shows over an opaque one.
QColor over(const QColor& top, const QColor& below) {
    // Plain source-over blending per channel; black at alpha 0.5 over white gives 0.5 in each. The
    // result is opaque, and the alpha of the lower colour is ignored.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(a * top.redF() + (1 - a) * below.redF()),
                            float(a * top.greenF() + (1 - a) * below.greenF()),
                            float(a * top.blueF() + (1 - a) * below.blueF()));
}

// The text is blended onto the background first, so translucent text is measured as it is seen.
// Taking the larger luminance for the numerator makes the order of light and dark irrelevant: the
// ratio runs from 1 for equal colours to 1.05 / 0.05 = 21 for black and white. The background must
// be opaque.
double contrastRatio(const QColor& text, const QColor& background) {
    const double a = luminance(over(text, background));
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colour literals in one QML text, with their line numbers: "#hex" strings anywhere, named
// colours given to a colour property, and colours built in place (Qt.rgba and the like).
QStringList colourLiterals(const QString& qml) {
    static const QRegularExpression hex(QStringLiteral("\"#[0-9A-Fa-f]{3,8}\""));
    // There is no word boundary in front, so iconColor, border.color and Material.background match
    // by their endings. The pattern captures whatever string follows; whether it is a colour is
    // decided later by QColor.
    static const QRegularExpression named(QStringLiteral(
        "(?:[Cc]olor|[Bb]ackground|[Ff]oreground|[Aa]ccent|[Pp]rimary)\\s*:\\s*\"([^\"]*)\""));
    // Qt.darker and its like are left out on purpose of the match: they derive from a colour
    // passed in, which may be a theme colour.
    static const QRegularExpression built(QStringLiteral("\\bQt\\.(?:rgba|hsla|hsva)\\s*\\("));
    QStringList found;
    // Empty lines are kept in the split, so i + 1 is the true line number.
    const QStringList lines = qml.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Comments may name colours.
        const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
        bool literal = hex.match(code).hasMatch() || built.match(code).hasMatch();
        auto it = named.globalMatch(code);
        // A line is reported once however many literals it holds, because the matches only set one
        // flag. A hex string after "color:" satisfies both patterns and still counts as one.
        while (it.hasNext())
            literal |= QColor::isValidColorName(it.next().captured(1));
        if (literal)
            found << QStringLiteral("%1: %2").arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

} // namespace

class TestTheme : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        openAppWindow(QSize(1200, 800));
        // Uses the window's engine because QML singletons exist once per engine; with another
        // engine the probe would show a different Theme from the one the screens use.
        QQmlComponent component(m_engine);
        component.setData(
            "import QtQuick\nimport Verlume.Controls\nQtObject { property QtObject theme: Theme }",
            QUrl());
        m_probe.reset(component.create());
        QVERIFY2(m_probe, qPrintable(component.errorString()));
        m_theme = m_probe->property("theme").value<QObject*>();
        QVERIFY(m_theme);
    }
    // Tests leave the dark setting and the screen stack as they ended, so each one starts again
    // from light and home. The wait is needed because the screen may change only after the event
    // loop turns.
    void init() {
        appSettings().setDarkTheme(false);
        navigator().resetToHome();
        QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == "homeScreen");
    }
    void cleanupTestCase() { appSettings().setDarkTheme(false); }

    void contrast_data();
    void contrast();
    void theLiteralCheckFindsLiterals_data();
    void theLiteralCheckFindsLiterals();
    void noColourLiteralOutsideTheTheme();
    void switchKeepsThePageShown();
    void settingsSurviveARestart();
    void chordSettingsSurviveARestart();

private:
    QColor colour(const QString& name, bool dark);

    // Destroyed with this class's members, before the base destructor deletes the engine it was
    // created in.
    std::unique_ptr<QObject> m_probe;
    // Borrowed from the probe's property, not owned here.
    QObject* m_theme = nullptr;
};

// A colour of the theme by name, or "frame" for the Material background the screens stand on,
// or "a over b".
QColor TestTheme::colour(const QString& name, bool dark) {
    // Each part is resolved by a call of its own, so "primaryTint over frame" blends the tint onto
    // the Material background of the same mode.
    if (name.contains(QStringLiteral(" over "))) {
        const QStringList parts = name.split(QStringLiteral(" over "));
        return over(colour(parts[0], dark), colour(parts[1], dark));
    }
    // A lasting side effect: the application stays in this mode after the call. Theme values
    // follow the setting, so it has to be set before the property is read.
    appSettings().setDarkTheme(dark);
    if (name == QStringLiteral("frame")) {
        // The Material background is not read from Theme but from a throwaway Item given the
        // wanted Material theme. The colour is copied out before the item is destroyed; if the
        // item cannot be created, the result is an invalid colour.
        QQmlComponent component(m_engine);
        component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls.Material\n"
                                     "Item { Material.theme: Material.") +
                              (dark ? "Dark" : "Light") +
                              "; property color bg: Material.background }",
                          QUrl());
        std::unique_ptr<QObject> item(component.create());
        return item ? item->property("bg").value<QColor>() : QColor();
    }
    const QVariant value = m_theme->property(name.toLatin1());
    // A misspelt name ends here: the warning names it and the returned colour is invalid, which
    // contrast() rejects.
    if (!value.isValid())
        qWarning() << "no theme colour" << name;
    return value.value<QColor>();
}

// Every text against the background it is drawn on. Dark: all of them at least 7:1 (WCAG AAA),
// for reading at a glance under stage lights. Light: the chords and words of the sheet at least
// 7:1; the rest keeps its look of old, which reaches 3:1 everywhere (the key dialog's blue
// button is the lowest).
void TestTheme::contrast_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("minimum");

    struct Pair {
        const char* text;
        const char* background;
        // Applies to light rows only; dark rows use 7.0 throughout.
        double lightMinimum;
    };
    const Pair pairs[] = {
        // The viewers' page: chords, words, comments, the footnote and the page counter.
        {"chordText", "page", 7},
        {"sheetText", "page", 7},
        {"textPrimary", "page", 7},
        {"textHint", "page", 3},
        // The frame: lists, the drawer, dialogs, the app bar, the snack bar.
        {"textPrimary", "frame", 3},
        {"textSecondary", "frame", 3},
        {"accent", "frame", 3},
        {"error", "frame", 3},
        {"textPrimary", "primaryTint over frame", 3},
        {"accent", "primaryTint over frame", 3},
        {"textPrimary", "surface", 3},
        {"textSecondary", "surface", 3},
        {"accent", "surface", 3},
        {"surfaceText", "surface", 3},
        {"primaryText", "primary", 3},
        {"primaryText", "barStart", 3},
        {"snackBarText", "snackBar", 3},
        {"keyButtonText", "keyButton", 3},
        {"keyResetButtonText", "keyResetButton", 3},
    };
    // Each pair gives one row per mode. "textHint" on "page", for example, must reach 7.0 in dark
    // and 3 in light.
    for (const bool dark : {true, false}) {
        for (const Pair& p : pairs) {
            QTest::addRow("%s: %s on %s", dark ? "dark" : "light", p.text, p.background)
                << QString::fromLatin1(p.text) << QString::fromLatin1(p.background) << dark
                << (dark ? 7.0 : p.lightMinimum);
        }
    }
}

void TestTheme::contrast() {
    QFETCH(QString, text);
    QFETCH(QString, background);
    QFETCH(bool, dark);
    QFETCH(double, minimum);
    const QColor bg = colour(background, dark);
    const QColor fg = colour(text, dark);
    QVERIFY(bg.isValid() && fg.isValid());
    // Luminance ignores alpha, so a translucent background would give a meaningless ratio. Such
    // backgrounds are listed as "a over b" instead, which yields an opaque colour.
    QCOMPARE(bg.alpha(), 255);
    const double ratio = contrastRatio(fg, bg);
    // Logged for passing rows too, so the margin left above the minimum can be read from the
    // output.
    qInfo("%s %s on %s: %.2f:1", dark ? "dark " : "light", qPrintable(text), qPrintable(background),
          ratio);
    QVERIFY2(ratio >= minimum, qPrintable(QString::number(ratio, 'f', 2)));
}

void TestTheme::theLiteralCheckFindsLiterals_data() {
    QTest::addColumn<QString>("qml");
    // The expected number of reported lines, not of literals.
    QTest::addColumn<int>("found");

    QTest::newRow("hex colour") << QStringLiteral("color: \"#FF8A80\"") << 1;
    QTest::newRow("short hex in a gradient")
        << QStringLiteral("GradientStop { position: 0; color: \"#fff\" }") << 1;
    QTest::newRow("named colour") << QStringLiteral("color: \"white\"") << 1;
    QTest::newRow("named Material background")
        << QStringLiteral("Material.background: \"black\"") << 1;
    QTest::newRow("colour property default")
        << QStringLiteral("property color iconColor: \"red\"") << 1;
    QTest::newRow("built in place") << QStringLiteral("color: Qt.rgba(0, 0, 0, 0.5)") << 1;
    QTest::newRow("two lines") << QStringLiteral("color: \"blue\"\nborder.color: \"#000\"") << 2;
    QTest::newRow("theme colour") << QStringLiteral("color: Theme.textPrimary") << 0;
    // Must stay allowed: the shade is computed from a theme colour and so follows the mode.
    QTest::newRow("darker theme colour")
        << QStringLiteral("color: Qt.darker(Theme.primary, 1.1)") << 0;
    // "white" is a valid colour name, but "text" is not among the property names looked for.
    QTest::newRow("a word, not a colour") << QStringLiteral("text: \"white\"") << 0;
    QTest::newRow("a comment") << QStringLiteral("x: 1 // like \"#FFFFFF\"") << 0;
}

void TestTheme::theLiteralCheckFindsLiterals() {
    QFETCH(QString, qml);
    QFETCH(int, found);
    QCOMPARE(colourLiterals(qml).size(), found);
}

// Every colour of the screens and widgets comes from Theme.qml, so that the dark look reaches
// all of them.
void TestTheme::noColourLiteralOutsideTheTheme() {
    QStringList found;
    int files = 0;
    QDirIterator it(QStringLiteral(VERLUME_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Skipped by file name alone, in whatever directory it lies, and before the count below.
        if (it.fileName() == QStringLiteral("Theme.qml"))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        // Entries read like "Name.qml:12: color: ...", and they are collected over all files so
        // that one failure lists every place.
        for (const QString& line : colourLiterals(QString::fromUtf8(file.readAll())))
            found << it.fileName() + QStringLiteral(":") + line;
    }
    // Guards against an empty pass: with a wrong source directory the scan would find no files and
    // therefore no literals.
    QVERIFY(files > 20);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// Ctrl+Shift+D turns the page shown dark and back, at once and without laying it out again: the
// reader stays on the page they were on.
void TestTheme::switchKeepsThePageShown() {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The two [nextpage] marks make three pages. The middle one starts with Am, which is how the
    // test later recognises it.
    services().songDao().createSong(
        Song{id, QStringLiteral("Dark"), QStringLiteral("Band"),
             QStringLiteral("[C][G]\nla\n[nextpage]\n[Am|F]\nlu\n[nextpage]\n[E]"), 1});
    // The insert must have run before the viewer is opened for this id.
    services().drain();
    navigator().push(RouteName::viewSong, id);
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == "viewSongScreen" &&
                !m_stack->property("busy").toBool());
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QVERIFY(viewer);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 3);
    QTRY_VERIFY(viewer->sheet()->isCurrentPageDrawn());
    pressPageKey(m_window, Qt::Key_PageDown);
    // Pages count from 0, so this is the second of the three.
    QCOMPARE(viewer->sheet()->currentPage(), 1);
    QQuickItem* pageView = findItem(currentScreen(), "pageView");
    // Pages lie side by side, each as wide as the view, so page 1 rests at 1 * width. The wait
    // lets the turn finish; otherwise the position checks after the switch would catch it halfway.
    QTRY_COMPARE(pageView->property("contentX").toReal(), pageView->width());
    // Created only after the first layout and the page turn, so any signal it records comes from
    // the switch.
    QSignalSpy laidOut(viewer->sheet(), &ChordSheetPages::pagesChanged);

    // Asks the view for its delegate at index 1. It is called again after each switch, and getting
    // the same pointer proves that the delegate was kept and not rebuilt.
    const auto shownPage = [&] {
        QQuickItem* drawn = nullptr;
        QMetaObject::invokeMethod(pageView, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, drawn),
                                  Q_ARG(int, 1));
        return drawn;
    };
    QQuickItem* page = shownPage();
    QVERIFY(page);
    // value(0) gives null on an empty list, so a missing item is caught by the check below instead
    // of an out-of-range access.
    QQuickItem* chord = findAll(page, "chordSlot").value(0);
    QQuickItem* words = findAll(page, "textCellText").value(0);
    QQuickItem* blank = findAll(page, "blankCell").value(0);
    QQuickItem* background = findItem(currentScreen(), "sheetBackground");
    QVERIFY(chord && words && blank && background);
    QCOMPARE(chord->property("text").toString(), QStringLiteral("Am"));

    // init() left the setting light, so the first key press must give dark and the second light
    // again.
    for (const bool dark : {true, false}) {
        QTest::keyClick(m_window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // Has to come before the colour() calls: they set the mode themselves and would hide a
        // shortcut that did nothing. Being a plain compare, without retries, it also requires the
        // change to be immediate.
        QCOMPARE(appSettings().darkTheme(), dark);
        QCOMPARE(chord->property("color").value<QColor>(), colour("chordText", dark));
        QCOMPARE(words->property("color").value<QColor>(), colour("sheetText", dark));
        QCOMPARE(blank->property("color").value<QColor>(), colour("sheetLine", dark));
        QCOMPARE(background->property("color").value<QColor>(), colour("page", dark));
        // The same drawn page, where it was.
        QCOMPARE(shownPage(), page);
        QCOMPARE(viewer->sheet()->currentPage(), 1);
        QCOMPARE(pageView->property("contentX").toReal(), pageView->width());
        QCOMPARE(laidOut.size(), 0);
    }
    // If both modes had the same colours, the comparisons in the loop would pass without any
    // switch.
    QVERIFY(colour("page", true) != colour("page", false));
    QVERIFY(colour("chordText", true) != colour("chordText", false));
    // And the keys still turn.
    pressPageKey(m_window, Qt::Key_PageDown);
    QCOMPARE(viewer->sheet()->currentPage(), 2);
}

// Both stage settings are read back by the next run; an odd stored spelling is left at sharps.
void TestTheme::settingsSurviveARestart() {
    {
        // Each block is one run of the application: its AppSettings is destroyed at the brace, and
        // the next one can know only what was stored.
        AppSettings settings(nullptr);
        settings.setDarkTheme(true);
        settings.setChordSpelling(int(ChordSpelling::Auto));
        settings.setChordSpelling(7); // not a spelling: ignored
        QCOMPARE(settings.chordSpelling(), int(ChordSpelling::Auto));
    }
    {
        AppSettings restarted(nullptr);
        QVERIFY(restarted.darkTheme());
        QCOMPARE(restarted.chordSpelling(), int(ChordSpelling::Auto));
        // Overwrites both values, so the third run shows that a later change replaces what was
        // stored and is not just a first write.
        restarted.setDarkTheme(false);
        restarted.setChordSpelling(int(ChordSpelling::Flats));
    }
    {
        AppSettings restarted(nullptr);
        QVERIFY(!restarted.darkTheme());
        QCOMPARE(restarted.chordSpelling(), int(ChordSpelling::Flats));
    }
    // The spelling is stored as text, so an unknown word can be planted directly, past the
    // setter's check.
    QSettings().setValue(QStringLiteral("viewer/chordSpelling"), QStringLiteral("doremi"));
    QCOMPARE(AppSettings(nullptr).chordSpelling(), int(ChordSpelling::Sharps));
    QSettings().remove(QStringLiteral("viewer/chordSpelling"));
}

// The chord settings and the picked voicings are read back by the next run, and reach paper;
// values that are none of the choices are ignored.
void TestTheme::chordSettingsSurviveARestart() {
    const QString pick = QStringLiteral("x 3 5 5 5 3");
    {
        AppSettings settings(nullptr);
        settings.setChordDiagrams(true);
        settings.setTuning(QStringLiteral("Open G"));
        settings.setTuning(QStringLiteral("Banjo")); // no tuning offered: ignored
        settings.setLeftHanded(true);
        settings.setChordNotation(int(ChordNotation::Notation::Roman));
        settings.setChordNotation(9); // no notation: ignored
        settings.setSoundingChords(true);
        settings.setVoicingPick(QStringLiteral("Open G"), QStringLiteral("C/G"), pick);
        // Picks are kept per tuning and chord. This one is set and then cleared with an empty
        // string, which must leave the Open G pick for the same chord alone.
        settings.setVoicingPick(QStringLiteral("Standard"), QStringLiteral("C/G"), pick);
        settings.setVoicingPick(QStringLiteral("Standard"), QStringLiteral("C/G"), QString());
    }
    {
        AppSettings restarted(nullptr);
        QVERIFY(restarted.chordDiagrams());
        QCOMPARE(restarted.tuning(), QStringLiteral("Open G"));
        QCOMPARE(restarted.diagramTuning().notes(), QStringLiteral("D G D G B D"));
        QVERIFY(restarted.leftHanded());
        QCOMPARE(restarted.chordNotation(), int(ChordNotation::Notation::Roman));
        QVERIFY(restarted.soundingChords());
        QCOMPARE(restarted.voicingPick(QStringLiteral("Open G"), QStringLiteral("C/G")), pick);
        QCOMPARE(restarted.voicingPick(QStringLiteral("Standard"), QStringLiteral("C/G")),
                 QString());
        // Paper: the same choices, and only this tuning's picks.
        SheetDocument document;
        restarted.applyToPaper(document);
        QVERIFY(document.chordBoxes);
        QCOMPARE(document.tuning.name, QStringLiteral("Open G"));
        QVERIFY(document.leftHanded);
        QCOMPARE(document.notation, ChordNotation::Notation::Roman);
        QVERIFY(document.soundingChords);
        // The paper's map is keyed by chord alone, as the document already carries its one tuning.
        QCOMPARE(document.voicingPicks, (QHash<QString, QString>{{"C/G", pick}}));
    }
    // Planted behind the setters, as a damaged or foreign settings file would hold them. Reading
    // must fall back to Letters and Standard.
    QSettings().setValue(QStringLiteral("viewer/notation"), QStringLiteral("klingon"));
    QSettings().setValue(QStringLiteral("viewer/tuning"), QStringLiteral("Banjo"));
    {
        AppSettings odd(nullptr);
        QCOMPARE(odd.chordNotation(), int(ChordNotation::Notation::Letters));
        QCOMPARE(odd.tuning(), QStringLiteral("Standard"));
    }
    // Removes the stored choices, the planted ones included, so that they do not carry over into a
    // later run.
    for (const char* key : {"viewer/chordDiagrams", "viewer/tuning", "viewer/leftHanded",
                            "viewer/notation", "viewer/soundingChords", "viewer/voicingPicks"})
        QSettings().remove(QString::fromLatin1(key));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
