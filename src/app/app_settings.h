#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// Application-wide settings the screens read: the help page, and the viewers' zoom, which is kept
// between runs.
class AppSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl helpUrl READ helpUrl CONSTANT)
    // The chord sheet's scale in the viewers, 1.0 for 100 %.
    Q_PROPERTY(qreal sheetZoom READ sheetZoom WRITE setSheetZoom NOTIFY sheetZoomChanged)

public:
    // Not default-constructible, so that QML takes the process-wide instance from create().
    explicit AppSettings(QObject* parent);

    static AppSettings* create(QQmlEngine*, QJSEngine*);

    // The build's help address, or the help page shipped beside the program.
    QUrl helpUrl() const;
    // Hands the help page to the user's browser. A refusal is logged as "Could not launch <url>".
    Q_INVOKABLE bool openHelp();

    qreal sheetZoom() const { return m_sheetZoom; }
    // Clamped to the smallest and largest step; stored at once.
    void setSheetZoom(qreal zoom);
    // One step up or down the zoom ladder, and back to 100 %.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void resetZoom();

signals:
    void sheetZoomChanged();

private:
    qreal m_sheetZoom = 1.0;
};

AppSettings& appSettings();
