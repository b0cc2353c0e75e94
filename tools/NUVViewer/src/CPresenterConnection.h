#ifndef CPRESENTERCONNECTION_H
#define CPRESENTERCONNECTION_H

#include "CUnitKey.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class CStreamBuffer;
class QTcpSocket;

// One presentation arriving on TCP 9990: the header line first (see
// CPresentHeader), then the picture bytes, which go to a CStreamBuffer for
// the player. A connection that sends no valid header within HeaderTimeoutMs
// is dropped.
class CPresenterConnection : public QObject
{
    Q_OBJECT
public:
    enum { HeaderTimeoutMs = 5000 };

    CPresenterConnection(QTcpSocket *pSocket, QObject *pParent = nullptr);
    ~CPresenterConnection() override;

    QString user() const { return mstrUser; }
    QString peer() const { return mstrPeer; }
    // The presenter runs on this machine: its address is the one it reached.
    // One of the unit's own programs: it opened with the unit key.
    bool fromOwnProgram() const;
    std::shared_ptr<CStreamBuffer> buffer() const { return mpBuffer; }
    QTcpSocket *socket() const { return mpSocket; }
    void close();

signals:
    void started(CPresenterConnection *pSelf);
    void closed(CPresenterConnection *pSelf);

private slots:
    void onReadyRead();
    void onGone();

private:
    QTcpSocket *mpSocket;
    std::shared_ptr<CStreamBuffer> mpBuffer;
    QByteArray mbaHeader;
    QString mstrUser;
    QString mstrPeer;
    QTimer mcHeaderTimer;
    bool mbStreaming = false;
    CUnitKey::Gate mcGate; // the connection's first bytes
    bool mbClosed = false;
};

#endif
