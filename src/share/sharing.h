#pragma once

#include "share/share_server.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QStringList>

// The leader's side of sharing, for the viewers' app bar: starts and stops the server, says
// where followers find it, and feeds it the page of the viewer in use.
//
// Sharing is off whenever the program starts. The viewers register themselves (watch); the
// newest one, or a registered one whose page the user turns, is the one followers see.
class Sharing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QString code READ code NOTIFY activeChanged)
    Q_PROPERTY(int port READ port NOTIFY activeChanged)
    // "http://<address>:<port>/" for each local network address (and this machine's .local
    // name where the network publishes it).
    Q_PROPERTY(QStringList addresses READ addresses NOTIFY activeChanged)
    // The first address with the code, for the QR code: scanning it needs no typing.
    Q_PROPERTY(QString joinUrl READ joinUrl NOTIFY activeChanged)
    Q_PROPERTY(int followerCount READ followerCount NOTIFY followerCountChanged)
    // Why the last start failed; empty after a good one.
    Q_PROPERTY(QString problem READ problem NOTIFY activeChanged)

public:
    // Above the registered range's busiest numbers; a taken port moves to the next free one.
    static constexpr quint16 defaultPort = 8370;

    explicit Sharing(QObject* parent = nullptr);

    bool active() const { return m_server.isRunning(); }
    QString code() const { return m_server.code(); }
    int port() const { return m_server.port(); }
    QStringList addresses() const { return m_addresses; }
    int followerCount() const { return m_server.followerCount(); }
    QString problem() const { return m_problem; }
    QString joinUrl() const;
    ShareServer& server() { return m_server; }

    // The port asked for first: the setting "share/port", else defaultPort.
    static quint16 preferredPort();

    // Starts with the code and the port of the last sharing of this run, if there was one:
    // followers who still hold the code come back by themselves.
    Q_INVOKABLE bool start();
    // A new code: followers must enter it (those following now are told so).
    Q_INVOKABLE void newCode();
    Q_INVOKABLE void stop();
    // Starts when off, stops when on. Returns whether sharing is on afterwards.
    Q_INVOKABLE bool toggle();
    // A viewer (the song or the playlist song viewer) that has opened: from now on its page is
    // the one shared.
    Q_INVOKABLE void watch(QObject* viewer);

    // What a follower sees of `viewer` now; empty while it has no pages.
    static SharedPage pageOf(QObject* viewer);

signals:
    void activeChanged();
    void followerCountChanged();

private:
    void follow(QObject* viewer);
    void publish();

    ShareServer m_server;
    QStringList m_addresses;
    QString m_problem;
    QString m_lastCode;
    quint16 m_lastPort = 0;
    QList<QPointer<QObject>> m_watched;
    QPointer<QObject> m_followed;
};

// The QR code of `text`, drawn with sharp modules at the largest whole scale that fits.
class QrCodeView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit QrCodeView(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    QImage m_image;
};
