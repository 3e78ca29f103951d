#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Snack bars belong to the window, not to a screen, so a message outlives the navigation that
// follows it. Screens and the error reporter post here; the window shows each for 4 seconds.
class SnackBarHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY messagePosted)
    // Height of the bar while one is shown, 0 otherwise: floating buttons move up by it.
    Q_PROPERTY(qreal occupiedHeight READ occupiedHeight WRITE setOccupiedHeight NOTIFY
                   occupiedHeightChanged)

public:
    // Not default-constructible, so that QML takes the window's instance from create().
    explicit SnackBarHost(QObject* parent);

    static SnackBarHost* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void show(const QString& message);
    Q_INVOKABLE void showError(const QString& message);
    QString lastMessage() const { return m_lastMessage; }
    qreal occupiedHeight() const { return m_occupiedHeight; }
    void setOccupiedHeight(qreal height);

signals:
    void messagePosted(const QString& message, bool isError);
    void occupiedHeightChanged();

private:
    QString m_lastMessage;
    qreal m_occupiedHeight = 0;
};
