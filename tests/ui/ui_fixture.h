#pragma once

#include "app/app_context.h"
#include "app/ui_helpers.h"
#include "core/service_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <memory>

// Finds an item by objectName anywhere under `root`, including popups and list delegates,
// which QObject::findChild does not reach through the visual tree.
inline QQuickItem* findItem(QObject* root, const QString& name) {
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
    }
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        return findItem(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                            : window->contentItem(),
                        name);
    return nullptr;
}

// Every item under root with that object name, ListView delegates and popups included.
inline QList<QQuickItem*> findAll(QQuickItem* root, const QString& objectName) {
    QList<QQuickItem*> found;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == objectName)
            found.append(item);
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    if (root)
        walk(root);
    return found;
}

// Clicks as a hand does: the button is held while the event loop turns, so whatever the press
// set off (a focus change, a queued call) has run before the release comes.
inline void clickItem(QQuickWindow* window, QQuickItem* item) {
    QVERIFY2(item, "no item to click");
    const QPoint centre =
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, centre);
    QCoreApplication::processEvents();
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
}

// Lets the writes that screens started and dropped run to their end: each round runs what is
// queued and resumes the coroutines waiting for it, which may queue the next statement. A test
// that stops at a failed check must not leave such a coroutine to resume later, on objects
// that are gone or in the next test's data.
inline void settle(DatabaseProvider& db) {
    for (int round = 0; round < 10; ++round) {
        db.drain();
        QCoreApplication::processEvents();
    }
}

// A fresh database with every service over it, and a navigator and snack bar of its own, for
// the view-models on their own.
struct ScreenStore : ServiceFixture {
    AppContext app{services};
    Navigator& navigator = *app.navigator();
    SnackBarHost& snackBar = *app.snackBar();

    // A view-model over this store, not loading yet.
    template <typename Screen> std::unique_ptr<Screen> screen() {
        auto made = std::make_unique<Screen>();
        made->setApp(&app);
        return made;
    }

    // Started writes and their coroutines finish before the store goes.
    ~ScreenStore() { settle(db); }
};

// Helpers report with QVERIFY; this stops the calling test too.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// A test object whose tests share one application window.
class AppWindowTest : public QObject {
public:
    // The screens go before the services they use.
    ~AppWindowTest() override { delete m_engine; }

protected:
    // The services use the test-mode data directory, whose database is emptied before the
    // window opens over it, at `size` when one is given.
    void openAppWindow(QSize size = {}) {
        QStandardPaths::setTestModeEnabled(true);
        m_services = std::make_unique<AppServices>(AppServices::Options{});
        const QString path = m_services->databaseProvider().filePath();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);

        UiSetup::prepareApplication();
        m_engine = new QQmlApplicationEngine(this);
        UiSetup::prepareEngine(*m_engine);
        m_app = &AppContext::install(*m_engine, *m_services);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Verlume/app/Main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        if (size.isValid())
            m_window->resize(size);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_stack = m_window->findChild<QQuickItem*>(QStringLiteral("stack"));
        QVERIFY(m_stack);
    }

    AppServices& services() const { return *m_services; }
    Navigator& navigator() const { return *m_app->navigator(); }
    SnackBarHost& snackBarHost() const { return *m_app->snackBar(); }

    QQuickItem* currentScreen() const {
        return m_stack->property("currentItem").value<QQuickItem*>();
    }

    // Clicks the item's centre once it is shown and the screens have stopped moving: the stack
    // takes no clicks while a screen slides in.
    void click(QQuickItem* item) {
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible());
        QTRY_VERIFY(!m_stack->property("busy").toBool());
        clickItem(m_window, item);
    }

    std::unique_ptr<AppServices> m_services;
    AppContext* m_app = nullptr;
    QQmlApplicationEngine* m_engine = nullptr;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_stack = nullptr;
};
