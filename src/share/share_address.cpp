#include "share/share_address.h"

#include <QFile>
#include <QHostInfo>
#include <QPainter>

#include <qrencode.h>

#include <memory>

QStringList shareAddresses(const QList<QHostAddress>& addresses, quint16 port) {
    QStringList urls;
    for (const QHostAddress& address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
            address.isLinkLocal())
            continue;
        const QString url = QStringLiteral("http://%1:%2/").arg(address.toString()).arg(port);
        // An address listed twice gives one URL; the order of first appearance is kept.
        if (!urls.contains(url))
            urls.append(url);
    }
    // The list is never empty, so a caller can always take its first entry.
    if (urls.isEmpty())
        urls.append(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    return urls;
}

QStringList shareAddresses(quint16 port) {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            addresses.append(entry.ip());
    }
    QStringList urls = shareAddresses(addresses, port);
    // Where Avahi runs it publishes this machine as <host>.local: a name that survives a new
    // address from the router. Offered after the numbers, which work everywhere.
    const QString host = QHostInfo::localHostName();
    if (!host.isEmpty() && !host.contains(u'.') &&
        QFile::exists(QStringLiteral("/run/avahi-daemon/socket")))
        urls.append(QStringLiteral("http://%1.local:%2/").arg(host.toLower()).arg(port));
    return urls;
}

QImage qrCodeImage(const QString& text, int scale) {
    const QByteArray bytes = text.toUtf8();
    // Medium error correction: a phone camera reads it off a screen with some glare.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code || scale < 1)
        return {};
    constexpr int quietZone = 4;
    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules at scale 4 give (21 + 8) * 4 = 116 pixels.
    const int side = (modules + 2 * quietZone) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The lowest bit of each byte is the module's colour; the others are libqrencode's own.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + quietZone) * scale, (y + quietZone) * scale, scale, scale,
                                 Qt::black);
        }
    }
    return image;
}
