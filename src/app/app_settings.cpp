#include "app/app_settings.h"

#include "app_info.h"
#include "print/paper_settings.h"
#include "print/sheet_document.h"
#include "util/app_language.h"
#include "util/chord_notation.h"
#include "util/chord_spelling_setting.h"
#include "util/chord_voicings.h"
#include "util/error_reporter.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>

// Off unless asked for (QT_LOGGING_RULES="verlume.window.info=true"): where the help page was
// found and what the first frame showed, for checking an installed program.
Q_LOGGING_CATEGORY(lcWindow, "verlume.window", QtWarningMsg)

namespace {

const QString zoomKey = QStringLiteral("viewer/zoom");
const QString fitKey = QStringLiteral("viewer/fit");
const QString darkKey = QStringLiteral("window/dark");
const QString libraryFolderKey = QStringLiteral("sync/libraryFolder");
const QString diagramsKey = QStringLiteral("viewer/chordDiagrams");
// The chord settings paper follows are kept where the command line reads them too.
using PaperSettings::leftHandedKey;
using PaperSettings::notationKey;
using PaperSettings::notationNames;
using PaperSettings::pickKey;
using PaperSettings::picksKey;
using PaperSettings::soundingKey;
using PaperSettings::tuningKey;

const QString languageKey = QStringLiteral("window/language");

QString knownLanguage(const QString& language) {
    return language == QLatin1String("ja") || language == QLatin1String("en") ? language
                                                                              : QString();
}

// The steps a reader's eye can tell apart, as browsers offer them.
constexpr std::array zoomSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

const QString geometryKey = QStringLiteral("window/geometry");
const QString maximizedKey = QStringLiteral("window/maximized");
const QString frameKey = QStringLiteral("window/frame");

QMargins storedFrame(const QSettings& settings) {
    const QVariantList sides = settings.value(frameKey).toList();
    if (sides.size() != 4)
        return AppSettings::unmeasuredFrame;
    QMargins frame(sides.at(0).toInt(), sides.at(1).toInt(), sides.at(2).toInt(),
                   sides.at(3).toInt());
    // Anything odd stored there is measured again.
    const bool plausible = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
                           frame.bottom() >= 0 && frame.top() <= 200 && frame.left() <= 200 &&
                           frame.right() <= 200 && frame.bottom() <= 200;
    return plausible ? frame : AppSettings::unmeasuredFrame;
}

// Follows one window: its last geometry while neither maximised nor full-screen, so that a
// maximised window reopens maximised over the size it had before.
class WindowKeeper : public QObject {
public:
    explicit WindowKeeper(QQuickWindow* window)
        : QObject(window)
        , m_window(window)
        , m_normal(window->geometry()) {
        // The requested states as well: a window manager may report the full-screen or
        // maximised geometry before the state that caused it.
        const auto track = [this] {
            const Qt::WindowStates large = Qt::WindowFullScreen | Qt::WindowMaximized;
            if (m_window->visibility() == QWindow::Windowed &&
                !(m_window->windowStates() & large)) {
                m_normal = m_window->geometry();
                if (m_window->isExposed()) {
                    m_frame = m_window->frameMargins();
                    m_frameMeasured = true;
                }
            }
        };
        connect(window, &QWindow::xChanged, this, track);
        connect(window, &QWindow::yChanged, this, track);
        connect(window, &QWindow::widthChanged, this, track);
        connect(window, &QWindow::heightChanged, this, track);
        // The state is read as it changes: a closed window is already hidden when it is saved.
        connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility state) {
            if (state == QWindow::Maximized || state == QWindow::Windowed)
                m_maximized = state == QWindow::Maximized;
            else if (state == QWindow::Hidden)
                save();
        });
        connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowKeeper::save);
        connect(window, &QQuickWindow::frameSwapped, this, &WindowKeeper::firstFrame);
    }

private:
    void save() {
        QSettings settings;
        settings.setValue(geometryKey, m_normal);
        settings.setValue(maximizedKey, m_maximized);
        if (m_frameMeasured)
            settings.setValue(frameKey, QVariantList{m_frame.left(), m_frame.top(), m_frame.right(),
                                                     m_frame.bottom()});
    }
    // frameSwapped may come from the render thread; queued calls can pile up behind the first.
    void firstFrame() {
        if (std::exchange(m_shown, true))
            return;
        disconnect(m_window, &QQuickWindow::frameSwapped, this, &WindowKeeper::firstFrame);
        if (m_window->visibility() == QWindow::Windowed) {
            m_frame = m_window->frameMargins();
            m_frameMeasured = true;
        }
        qCInfo(lcWindow).noquote() << "shown:" << m_window->title();
    }

    QQuickWindow* m_window;
    QRect m_normal;
    QMargins m_frame;
    bool m_frameMeasured = false;
    bool m_maximized = false;
    bool m_shown = false;
};

} // namespace

AppSettings::AppSettings(QObject* parent)
    : QObject(parent) {
    bool ok = false;
    const qreal stored = QSettings().value(zoomKey).toReal(&ok);
    if (ok && std::isfinite(stored))
        m_sheetZoom = std::clamp(stored, zoomSteps.front(), zoomSteps.back());
    m_sheetFit = QSettings().value(fitKey, false).toBool();
    m_chordSpelling = ChordSpellingSetting::stored();
    m_darkTheme = QSettings().value(darkKey, false).toBool();
    m_libraryFolder = QSettings().value(libraryFolderKey).toString();
    m_chordDiagrams = QSettings().value(diagramsKey, false).toBool();
    m_tuning = Tuning::standard().name;
    setTuning(QSettings().value(tuningKey).toString());
    m_leftHanded = QSettings().value(leftHandedKey, false).toBool();
    const QString notation = QSettings().value(notationKey).toString();
    for (int i = 0; i < int(notationNames.size()); ++i) {
        if (notation == notationNames[i])
            m_chordNotation = i;
    }
    m_soundingChords = QSettings().value(soundingKey, false).toBool();
    m_voicingPicks = QSettings().value(picksKey).toMap();
    m_language = knownLanguage(QSettings().value(languageKey).toString());
}

void AppSettings::setChordDiagrams(bool shown) {
    if (shown == m_chordDiagrams)
        return;
    m_chordDiagrams = shown;
    QSettings().setValue(diagramsKey, shown);
    emit chordDiagramsChanged();
}

QStringList AppSettings::tunings() const {
    QStringList names;
    for (const Tuning& tuning : Tuning::named())
        names.append(tuning.name);
    return names;
}

void AppSettings::setTuning(const QString& name) {
    if (name == m_tuning || !tunings().contains(name))
        return;
    m_tuning = name;
    QSettings().setValue(tuningKey, name);
    emit tuningChanged();
}

Tuning AppSettings::diagramTuning() const {
    return PaperSettings::tuningNamed(m_tuning);
}

void AppSettings::setLeftHanded(bool left) {
    if (left == m_leftHanded)
        return;
    m_leftHanded = left;
    QSettings().setValue(leftHandedKey, left);
    emit leftHandedChanged();
}

void AppSettings::setChordNotation(int notation) {
    if (notation < 0 || notation >= int(notationNames.size()) || notation == m_chordNotation)
        return;
    m_chordNotation = notation;
    QSettings().setValue(notationKey, notationNames[notation]);
    emit chordNotationChanged();
}

void AppSettings::setSoundingChords(bool shown) {
    if (shown == m_soundingChords)
        return;
    m_soundingChords = shown;
    QSettings().setValue(soundingKey, shown);
    emit soundingChordsChanged();
}

QString AppSettings::voicingPick(const QString& tuning, const QString& chord) const {
    return m_voicingPicks.value(pickKey(tuning, chord)).toString();
}

void AppSettings::setVoicingPick(const QString& tuning, const QString& chord,
                                 const QString& frets) {
    const QString key = pickKey(tuning, chord);
    if (m_voicingPicks.value(key).toString() == frets)
        return;
    if (frets.isEmpty())
        m_voicingPicks.remove(key);
    else
        m_voicingPicks.insert(key, frets);
    QSettings().setValue(picksKey, m_voicingPicks);
    emit voicingPicksChanged();
}

void AppSettings::applyToPaper(SheetDocument& document) const {
    PaperSettings::apply(document, m_chordNotation, m_soundingChords, m_tuning, m_leftHanded,
                         m_voicingPicks);
}

void AppSettings::setChordSpelling(int spelling) {
    // Sharps, flats or auto.
    if (spelling < 0 || spelling > 2 || spelling == m_chordSpelling)
        return;
    m_chordSpelling = spelling;
    ChordSpellingSetting::store(spelling);
    emit chordSpellingChanged();
}

void AppSettings::setDarkTheme(bool dark) {
    if (dark == m_darkTheme)
        return;
    m_darkTheme = dark;
    QSettings().setValue(darkKey, dark);
    emit darkThemeChanged();
}

void AppSettings::setLibraryFolder(const QString& folder) {
    const QString cleaned = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    if (cleaned == m_libraryFolder)
        return;
    m_libraryFolder = cleaned;
    QSettings().setValue(libraryFolderKey, cleaned);
    emit libraryFolderChanged();
}

void AppSettings::setLanguage(const QString& language) {
    const QString known = knownLanguage(language);
    // The same setting still shows its language, whatever was installed meanwhile.
    if (known == m_language && AppLanguage::resolve(known) == AppLanguage::current())
        return;
    m_language = known;
    QSettings().setValue(languageKey, known);
    applyLanguage();
    for (const QPointer<QQmlEngine>& engine : std::as_const(m_engines)) {
        if (engine)
            engine->retranslate();
    }
    emit languageChanged();
}

void AppSettings::applyLanguage() {
    const AppLanguage::Language shown = AppLanguage::resolve(m_language);
    AppLanguage::install(shown);
    // Numbers and dates as the language writes them, as on the command line.
    QLocale::setDefault(AppLanguage::locale(shown));
}

AppSettings* AppSettings::create(QQmlEngine* engine, QJSEngine*) {
    AppSettings* instance = &appSettings();
    // Each engine showing the settings is told of a new language.
    instance->m_engines.removeAll(nullptr);
    if (engine && !instance->m_engines.contains(engine))
        instance->m_engines.append(engine);
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QUrl AppSettings::helpUrl() const {
    const QString configured = QStringLiteral(VERLUME_HELP_URL);
    if (!configured.isEmpty())
        return QUrl(configured);
    // Installed: in the program's data folder. Built, or on platforms that keep everything in
    // one folder: beside the executable.
    const QString page = AppLanguage::current() == AppLanguage::Language::English
                             ? QStringLiteral("help_en.html")
                             : QStringLiteral("help.html");
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString installed =
        QDir::cleanPath(bin.filePath(QStringLiteral(VERLUME_DATA_DIR_FROM_BIN "/") + page));
    const QString beside = bin.filePath(page);
    return QUrl::fromLocalFile(
        QFileInfo::exists(beside) && !QFileInfo::exists(installed) ? beside : installed);
}

bool AppSettings::openHelp() {
    const QUrl url = helpUrl();
    if (QDesktopServices::openUrl(url))
        return true;
    // Logged only: the drawer stays as it is and nothing is shown.
    errorReporter().report({}, QStringLiteral("Could not launch ") + url.toString());
    return false;
}

void AppSettings::setSheetFit(bool fit) {
    if (fit == m_sheetFit)
        return;
    m_sheetFit = fit;
    QSettings().setValue(fitKey, fit);
    emit sheetFitChanged();
}

void AppSettings::setSheetZoom(qreal zoom) {
    if (!std::isfinite(zoom))
        return;
    setSheetFit(false);
    zoom = std::clamp(zoom, zoomSteps.front(), zoomSteps.back());
    if (qFuzzyCompare(zoom, m_sheetZoom))
        return;
    m_sheetZoom = zoom;
    QSettings().setValue(zoomKey, zoom);
    emit sheetZoomChanged();
}

void AppSettings::zoomIn(qreal shown) {
    // From "fit" the reader expects a step up from what they see, not from the zoom before.
    const qreal from = m_sheetFit && shown > 0 ? shown : m_sheetZoom;
    // The first step clearly above the current zoom, so an odd stored value joins the ladder.
    const auto next = std::find_if(zoomSteps.begin(), zoomSteps.end(),
                                   [from](double step) { return step > from + 1e-6; });
    setSheetZoom(next == zoomSteps.end() ? zoomSteps.back() : *next);
}

void AppSettings::zoomOut(qreal shown) {
    const qreal from = m_sheetFit && shown > 0 ? shown : m_sheetZoom;
    const auto previous = std::find_if(zoomSteps.rbegin(), zoomSteps.rend(),
                                       [from](double step) { return step < from - 1e-6; });
    setSheetZoom(previous == zoomSteps.rend() ? zoomSteps.front() : *previous);
}

void AppSettings::resetZoom() {
    setSheetZoom(1.0);
    setSheetFit(false);
}

void AppSettings::showWindow(QQuickWindow* window) {
    if (!window)
        return;
    const QUrl help = helpUrl();
    if (help.isLocalFile() && !QFileInfo::exists(help.toLocalFile()))
        qCWarning(lcWindow).noquote() << "the help page is missing:" << help.toLocalFile();
    else
        qCInfo(lcWindow).noquote() << "help page:" << help.toString();

    QSettings settings;
    const QRect saved = settings.value(geometryKey).toRect();
    QScreen* screen = saved.isValid() ? QGuiApplication::screenAt(saved.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window->setGeometry(fitWindowGeometry(saved, screen->availableGeometry(), firstRunSize,
                                              storedFrame(settings)));
    // Created at its normal geometry before it is maximised, so that un-maximising returns there.
    window->create();
    new WindowKeeper(window);
    if (settings.value(maximizedKey).toBool())
        window->showMaximized();
    else
        window->show();
}

AppSettings& appSettings() {
    static AppSettings* const instance = new AppSettings(nullptr);
    return *instance;
}

QRect fitWindowGeometry(const QRect& saved, const QRect& available, const QSize& preferred,
                        const QMargins& frame) {
    if (available.isEmpty())
        return saved.isValid() ? saved : QRect(QPoint(0, 0), preferred);
    // Where the contents may go so that the title bar and the borders stay on the screen.
    QRect room = available.marginsRemoved(frame);
    if (room.width() < 1 || room.height() < 1)
        room = available;
    if (!saved.isValid()) {
        QRect rect(QPoint(0, 0), preferred.boundedTo(room.size()));
        rect.moveCenter(room.center());
        return rect;
    }
    QRect rect(saved.topLeft(), saved.size().boundedTo(room.size()));
    // Back onto the screen: a window whose screen was removed or shrunk must not open out of
    // reach, nor with its title bar above the screen.
    rect.moveLeft(std::clamp(rect.left(), room.left(), room.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), room.top(), room.bottom() - rect.height() + 1));
    return rect;
}
