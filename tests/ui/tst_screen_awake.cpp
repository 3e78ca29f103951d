#include "app/screen_awake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

// Lines of the screen-saver category, counted while a test runs.
int loggedLines = 0;
QtMessageHandler previousHandler = nullptr;
void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (QLatin1String(context.category) == QLatin1String("verlume.screensaver"))
        ++loggedLines;
    previousHandler(type, context, text);
}

} // namespace

// What a desktop hands out and takes back: cookies as numbers, portal handles as paths.
struct Ledger {
    QStringList granted;
    QStringList released;
    QStringList applications;
    QStringList reasons;
    QList<uint> flags;
    // Calls held unanswered until answer(), to see what crosses a slow desktop.
    bool answerLater = false;
    QList<QDBusMessage> waiting;
};

// org.freedesktop.ScreenSaver as KDE and Xfce serve it.
class StandInScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit StandInScreenSaver(Ledger& ledger)
        : m_ledger(ledger) {}

public slots:
    uint Inhibit(const QString& application, const QString& reason, const QDBusMessage& call) {
        const uint cookie = 40 + m_ledger.granted.size();
        m_ledger.granted << QString::number(cookie);
        m_ledger.applications << application;
        m_ledger.reasons << reason;
        if (m_ledger.answerLater) {
            call.setDelayedReply(true);
            m_ledger.waiting << call.createReply(cookie);
        }
        return cookie;
    }
    void UnInhibit(uint cookie) { m_ledger.released << QString::number(cookie); }

private:
    Ledger& m_ledger;
};

// One inhibition of the portal; closing the request ends it.
class StandInRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    StandInRequest(Ledger& ledger, QString path, QObject* parent)
        : QObject(parent)
        , m_ledger(ledger)
        , m_path(std::move(path)) {}

public slots:
    void Close() { m_ledger.released << m_path; }

private:
    Ledger& m_ledger;
    QString m_path;
};

// org.freedesktop.portal.Inhibit as xdg-desktop-portal serves it.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    StandInPortal(Ledger& ledger, QDBusConnection bus)
        : m_ledger(ledger)
        , m_bus(std::move(bus)) {}

public slots:
    QDBusObjectPath Inhibit(const QString&, uint flags, const QVariantMap& options) {
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/1_2/t%1")
                                 .arg(m_ledger.granted.size());
        m_bus.registerObject(path, new StandInRequest(m_ledger, path, this),
                             QDBusConnection::ExportAllSlots);
        m_ledger.granted << path;
        m_ledger.flags << flags;
        m_ledger.reasons << options.value(QStringLiteral("reason")).toString();
        return QDBusObjectPath(path);
    }

private:
    Ledger& m_ledger;
    QDBusConnection m_bus;
};

// A desktop on the test's own bus, with one of the ways to hold the screen saver off.
class StandInDesktop {
public:
    enum Offer { ScreenSaver, ScreenSaverShortPath, Portal, Nothing };

    StandInDesktop(const QString& address, Offer offer)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("desktop"))) {
        if (offer == ScreenSaver || offer == ScreenSaverShortPath) {
            m_object = std::make_unique<StandInScreenSaver>(ledger);
            m_bus.registerObject(offer == ScreenSaver ? "/org/freedesktop/ScreenSaver"
                                                      : "/ScreenSaver",
                                 m_object.get(), QDBusConnection::ExportAllSlots);
            m_bus.registerService(screenSaverService);
        } else if (offer == Portal) {
            m_object = std::make_unique<StandInPortal>(ledger, m_bus);
            m_bus.registerObject("/org/freedesktop/portal/desktop", m_object.get(),
                                 QDBusConnection::ExportAllSlots);
            m_bus.registerService(portalService);
        }
    }
    ~StandInDesktop() {
        m_object.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    bool connected() const { return m_bus.isConnected(); }
    void answer() {
        for (const QDBusMessage& reply : std::exchange(ledger.waiting, {}))
            m_bus.send(reply);
    }

    Ledger ledger;

private:
    QDBusConnection m_bus;
    std::unique_ptr<QObject> m_object;
};
Q_DECLARE_METATYPE(StandInDesktop::Offer)

// Holding the screen saver off against a session bus of the test's own, with stand-ins for
// the desktop's services.
class TestScreenAwake : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("Verlume"));
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        // A session bus of its own, without the services this machine could start on demand, so
        // that only the stand-ins answer.
        QVERIFY(m_busDir.isValid());
        QFile config(m_busDir.filePath(QStringLiteral("session.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<policy context=\"default\"><allow own=\"*\"/>"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/></policy></busconfig>")
                         .arg(m_busDir.path())
                         .toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(),
                        QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        QVERIFY2(m_daemon.waitForStarted(), qPrintable(m_daemon.errorString()));
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        previousHandler = qInstallMessageHandler(countingHandler);
    }
    void cleanupTestCase() {
        if (previousHandler)
            qInstallMessageHandler(previousHandler);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished();
        }
    }
    void init() { loggedLines = 0; }
    void cleanup() { QDBusConnection::disconnectFromBus(QStringLiteral("program")); }

    // Each way a desktop offers: held once however often it is asked, handed back with the
    // cookie or handle it came with, when released and when the holder goes.
    void holdsAndReleases_data() {
        QTest::addColumn<StandInDesktop::Offer>("offer");
        QTest::newRow("screen saver") << StandInDesktop::ScreenSaver;
        QTest::newRow("screen saver at the short path") << StandInDesktop::ScreenSaverShortPath;
        QTest::newRow("desktop portal") << StandInDesktop::Portal;
    }
    void holdsAndReleases() {
        QFETCH(StandInDesktop::Offer, offer);
        StandInDesktop desktop(m_address, offer);
        QVERIFY(desktop.connected());
        const Ledger& ledger = desktop.ledger;
        auto awake = std::make_unique<ScreenAwake>(programBus());

        awake->setHeld(true);
        QTRY_COMPARE(awake->state(), ScreenAwake::State::Inhibiting);
        QCOMPARE(ledger.granted.size(), 1);
        if (offer == StandInDesktop::Portal) {
            QCOMPARE(ledger.flags, QList<uint>{8}); // idle: screen saver and blanking
        } else {
            QCOMPARE(ledger.applications, QStringList{"Verlume"});
        }
        QVERIFY(!ledger.reasons.value(0).isEmpty());

        awake->setHeld(true);
        QCOMPARE(awake->state(), ScreenAwake::State::Inhibiting);

        awake->setHeld(false);
        QCOMPARE(awake->state(), ScreenAwake::State::Released);
        QTRY_COMPARE(ledger.released, QStringList{ledger.granted.value(0)});

        // Again, and the holder goes while holding, as when the window closes.
        awake->setHeld(true);
        QTRY_COMPARE(awake->state(), ScreenAwake::State::Inhibiting);
        awake.reset();
        QTRY_COMPARE(ledger.released.size(), 2);
        QCOMPARE(ledger.released, ledger.granted);
        QCOMPARE(loggedLines, 0);
    }

    // Held and released again before a slow desktop answers: one request crosses, and its answer
    // is kept only if the screen is still meant to stay awake.
    void answerAfterQuickChanges_data() {
        QTest::addColumn<QList<bool>>("changes");
        QTest::newRow("held") << QList<bool>{true};
        QTest::newRow("held, released") << QList<bool>{true, false};
        QTest::newRow("held, released, held") << QList<bool>{true, false, true};
        QTest::newRow("held, released, held, released") << QList<bool>{true, false, true, false};
    }
    void answerAfterQuickChanges() {
        QFETCH(QList<bool>, changes);
        StandInDesktop desktop(m_address, StandInDesktop::ScreenSaver);
        desktop.ledger.answerLater = true;
        ScreenAwake awake(programBus());

        for (bool held : changes)
            awake.setHeld(held);
        // Nothing waited for the bus.
        QCOMPARE(awake.state(), ScreenAwake::State::Requesting);
        QTRY_COMPARE(desktop.ledger.waiting.size(), 1);
        desktop.answer();

        const bool held = changes.last();
        QTRY_COMPARE(awake.state(),
                     held ? ScreenAwake::State::Inhibiting : ScreenAwake::State::Released);
        if (!held)
            QTRY_COMPARE(desktop.ledger.released, desktop.ledger.granted);
        // A later change finds the answer's cookie, not a second request.
        awake.setHeld(!held);
        QTRY_COMPARE(awake.state(),
                     held ? ScreenAwake::State::Released : ScreenAwake::State::Requesting);
        QTRY_COMPARE(desktop.ledger.granted.size(), held ? 1 : 2);
        if (held)
            QTRY_COMPARE(desktop.ledger.released, desktop.ledger.granted);
    }

    // No bus, no service, or a service that never answers: nothing fails, the screen saver
    // runs as usual, and one line says so however often a viewer opens.
    void nothingAnswers_data() {
        QTest::addColumn<bool>("busThere");
        QTest::addColumn<StandInDesktop::Offer>("offer");
        QTest::newRow("no session bus") << false << StandInDesktop::Nothing;
        QTest::newRow("no service") << true << StandInDesktop::Nothing;
        QTest::newRow("a service that never answers") << true << StandInDesktop::ScreenSaver;
    }
    void nothingAnswers() {
        QFETCH(bool, busThere);
        QFETCH(StandInDesktop::Offer, offer);
        StandInDesktop desktop(m_address, offer);
        desktop.ledger.answerLater = true; // and never answered
        const QDBusConnection bus =
            busThere ? programBus()
                     : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                     QStringLiteral("program"));
        QCOMPARE(bus.isConnected(), busThere);
        ScreenAwake awake(bus);
        awake.setCallTimeout(300);

        for (int round = 0; round < 2; ++round) {
            awake.setHeld(true);
            QTRY_COMPARE(awake.state(), ScreenAwake::State::Unavailable);
            QCOMPARE(loggedLines, 1);
            awake.setHeld(false);
            QCOMPARE(awake.state(), ScreenAwake::State::Released);
        }
        QVERIFY(desktop.ledger.released.isEmpty());
    }

private:
    QDBusConnection programBus() const {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("program"));
    }

    QTemporaryDir m_busDir;
    QProcess m_daemon;
    QString m_address;
};

QTEST_GUILESS_MAIN(TestScreenAwake)
#include "tst_screen_awake.moc"
