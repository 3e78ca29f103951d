#pragma once

#include <QImage>
#include <QNetworkInterface>
#include <QStringList>

// "http://<address>:<port>/" for every IPv4 address of the running interfaces that other
// devices could reach (no loopback, no link-local); the loopback address when there is none;
// then "http://<host>.local:<port>/" where Avahi publishes this machine's name.
QStringList shareAddresses(quint16 port);
// The same from a given list of interfaces' addresses, for tests.
QStringList shareAddresses(const QList<QHostAddress>& addresses, quint16 port);

// `text` as a QR code: black modules on white with the standard four-module quiet zone, each
// module `scale` pixels wide. A null image when the text does not fit a QR code.
QImage qrCodeImage(const QString& text, int scale);
