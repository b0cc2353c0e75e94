/*
 * Assembles a Wake-on-LAN datagram from three separately stored parts and sends it over one UDP
 * socket. The setters may run in any order, but each must have succeeded before send(), which
 * checks all three first. The destination is tested for a private range only at send time, so the
 * broadcast address must be set before that call.
 */
#include "magicpacket.h"

#include <QDebug>
#include <QHostInfo>
#include <QUdpSocket>

magicPacket::magicPacket()
    : prefix(6, char(0xFF))
    , sock(new QUdpSocket(this))
{
}

magicPacket::~magicPacket() = default;

bool magicPacket::setMAC(const QByteArray &baAddress)
{
    QByteArray baText = baAddress;
    const int nNul = baText.indexOf('\0');
    if (nNul >= 0)
        baText.truncate(nNul);
    QByteArray baDigits;
    for (char c : qAsConst(baText)) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            baDigits.append(c);
    }
    // Twelve digits make exactly six bytes. Anything else empties the address, so an earlier valid
    // one cannot be sent by mistake and send() refuses.
    if (baDigits.size() != 12) {
        MACAddress.clear();
        qDebug() << "The provided MAC is not valid.";
        return false;
    }
    MACAddress = QByteArray::fromHex(baDigits);
    qDebug().noquote() << "MAC Address set:" << QString::fromLatin1(MACAddress.toHex());
    return true;
}

bool magicPacket::setPort(int nPort)
{
    if (nPort < 0) {
        qDebug() << "Cannot set port. Resetting";
        return false;
    }
    port = nPort;
    qDebug().noquote() << "Port set correctly to" << port;
    return true;
}

bool magicPacket::setIP(const QString &strAddress)
{
    qDebug().noquote() << "Resolving" << strAddress;
    QHostAddress oLiteral;
    QList<QHostAddress> lstFound;
    // A literal is parsed first, so the blocking lookup runs only for host names.
    if (oLiteral.setAddress(strAddress))
        lstFound.append(oLiteral);
    else if (!strAddress.isEmpty())
        lstFound = QHostInfo::fromName(strAddress).addresses();
    if (lstFound.isEmpty()) {
        qDebug().noquote() << "No IP found for" << strAddress << ". Resetting the IP.";
        ip = QHostAddress();
        return false;
    }
    ip = lstFound.first();
    qDebug().noquote() << "IP set to:" << ip.toString();
    return true;
}

void magicPacket::setBroadcastAddress(const QString &strAddress)
{
    mstrBroadcast = strAddress;
}

bool magicPacket::isPrivateLan(const QHostAddress &oAddress)
{
    return oAddress.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8)
        || oAddress.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12)
        || oAddress.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
}

bool magicPacket::send()
{
    if (MACAddress.isEmpty() || port == -1 || ip.isNull())
        return false;
    if (isPrivateLan(ip)) {
        qDebug().noquote() << QStringLiteral("\"%1\"").arg(ip.toString()) << "is a LAN address."
                           << "Magic packet will be sent as UDP broadcast.";
        // setIP() overwrites ip, so after this address() returns the broadcast address, and a
        // failed lookup leaves ip null and stops the send.
        if (!setIP(mstrBroadcast))
            return false;
    }
    // 6 prefix bytes plus 16 * 6 address bytes give 102, which is PacketBytes.
    payload = prefix;
    for (int n = 0; n < 16; ++n)
        payload += MACAddress;
    qDebug().noquote() << "Payload built:" << QString::fromLatin1(payload.toHex());
    // Success means the whole datagram was handed to the system; UDP does not confirm that the
    // target received it.
    if (sock->writeDatagram(payload, ip, quint16(port)) != payload.size()) {
        qDebug().noquote() << "UDP Socket returned an error:" << sock->errorString();
        return false;
    }
    qDebug().noquote() << "UDP Socket created and payload sent to" << ip.toString() + QLatin1Char(':')
                              + QString::number(port);
    return true;
}
