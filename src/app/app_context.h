#pragma once

#include "app/navigator.h"
#include "app/snack_bar_host.h"

#include <QObject>
#include <QQmlEngine>

class AppServices;

// What the screens of one window are given: the application's services, and the window's
// navigator and snack bar. main (or a test) installs one in the window's engine; QML reaches it
// as the singleton `App`, and each screen hands it to its view-model (`app: App`). A view-model
// tested without QML is given one directly.
class AppContext : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(Navigator* navigator READ navigator CONSTANT)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    // The library folder's syncing (a LibraryFolder), or null when the program runs without it.
    Q_PROPERTY(QObject* libraryFolder READ libraryFolder CONSTANT)

public:
    explicit AppContext(AppServices& services, QObject* parent = nullptr);

    // Makes a context over `services` the one that QML in `engine` sees, owned by the engine.
    // The error reporter's messages then show in this window's snack bar.
    static AppContext& install(QQmlEngine& engine, AppServices& services);
    // The context installed in `engine`; null when none is.
    static AppContext* of(const QQmlEngine* engine);
    static AppContext* create(QQmlEngine* engine, QJSEngine*);

    AppServices& services() const { return m_services; }
    Navigator* navigator() { return &m_navigator; }
    SnackBarHost* snackBar() { return &m_snackBar; }
    QObject* libraryFolder() const { return m_libraryFolder; }
    // Set once, before the window is loaded.
    void setLibraryFolder(QObject* folder) { m_libraryFolder = folder; }

private:
    AppServices& m_services;
    Navigator m_navigator{this};
    SnackBarHost m_snackBar{this};
    QObject* m_libraryFolder = nullptr;
};
