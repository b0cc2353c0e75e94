#ifndef MAGICPACKET_H
#define MAGICPACKET_H

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

// One Wake-on-LAN send: the magic packet as one UDP datagram.
//
//   bytes 0..5    0xFF 0xFF 0xFF 0xFF 0xFF 0xFF
//   bytes 6..101  the 6-byte MAC address, 16 times, first written pair first
//
// A destination inside a private LAN (10/8, 172.16/12, 192.168/16) cannot be
// reached by unicast while the target sleeps (no ARP answer), so the packet
// goes to the broadcast address instead: 255.255.255.255 unless the caller
// names another one. Diagnostic lines go to the process's debug output only.
class magicPacket : public QObject
{
    Q_OBJECT
public:
    enum { PacketBytes = 102 };

    magicPacket();
    ~magicPacket() override;

    // Takes the 12 hexadecimal digits of the text (up to a NUL byte), in
    // order, skipping every other character: "00:1A:2b:3C:4d:5E",
    // "001A2B3C4D5E" and "00-1a-2b-3c-4d-5e" are one address. Any other
    // number of digits clears the address and returns false.
    bool setMAC(const QByteArray &baAddress);
    // An address literal or a host name (the lookup blocks).
    bool setIP(const QString &strAddress);
    // A negative port is refused and leaves the earlier one in place.
    bool setPort(int nPort);
    // Where a private-LAN destination is sent instead.
    void setBroadcastAddress(const QString &strAddress);

    static bool isPrivateLan(const QHostAddress &oAddress);

    QByteArray macAddress() const { return MACAddress; }
    QByteArray lastPayload() const { return payload; }
    QHostAddress address() const { return ip; }

public slots:
    // False, and nothing sent, until MAC, port and address are set.
    bool send();

private:
    int port = -1;
    QByteArray prefix;
    QByteArray MACAddress;
    QByteArray payload;
    QHostAddress ip;
    QUdpSocket *sock = nullptr;
    QString mstrBroadcast = QStringLiteral("255.255.255.255");
};

#endif
