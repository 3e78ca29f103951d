#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// Application-wide settings the screens read, and the one action on them: opening the help page.
class AppSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl helpUrl READ helpUrl CONSTANT)

public:
    // Not default-constructible, so that QML takes the process-wide instance from create().
    explicit AppSettings(QObject* parent);

    static AppSettings* create(QQmlEngine*, QJSEngine*);

    // The build's help address, or the help page shipped beside the program.
    QUrl helpUrl() const;
    // Hands the help page to the user's browser. A refusal is logged as "Could not launch <url>".
    Q_INVOKABLE bool openHelp();
};

AppSettings& appSettings();
