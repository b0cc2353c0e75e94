#ifndef CLINUXVIEWERCLNT_H
#define CLINUXVIEWERCLNT_H

#include <QByteArray>
#include <QObject>
#include <QString>

class CNUVMaster;
class QTcpSocket;
class QTimer;

// The room unit's own client's link to the viewer program beside it
// (127.0.0.1:9991). The constructor only makes the socket; a send that finds
// the link unconnected dials it (and waits up to knConnectWaitMs), so the
// first send connects it and the viewer's answers arrive from then on.
//
// Wire format, client to viewer: integer items (4 bytes, signed 32-bit,
// little-endian) and text items (Latin-1, one byte per character, "?" for
// what Latin-1 lacks, no terminator) that always follow an integer item with
// their length in characters. Every item is written on its own.
// Viewer to client: short answers, recognised by their first two characters
// after trimming ("26", "27", "30"); anything else is kept in the answer
// file DataFromViewerSocket.txt of the config folder.
//
// Once the link has been up, a link that goes (the viewer ended or was
// restarted) is dialled again every knReconnectMs while the engine is logged
// in; when it is back the engine tells the viewer again what it told it at
// login (ViewerLinkRestored).
class CLinuxViewerClnt : public QObject
{
    Q_OBJECT
public:
    // Codes, client to viewer.
    enum Code {
        knCaptureCard = 21,
        knPipMode = 22,
        knPostMessage = 23,
        knStopPresentOne = 24,
        knStopPresentTwo = 25,
        knLoggedIn = 28,
        knCloseUserDisplay = 29,
        // Followed by a length and a text: the addresses, separated by
        // blanks, from which the viewer takes presentations (all of them;
        // an empty text allows none).
        knPresenters = 31
    };
    static const quint16 knPort = 9991;
    static const int knConnectWaitMs = 1000;
    static const int knWriteWaitMs = 500;
    static const int knReconnectMs = 1000;

    CLinuxViewerClnt(CNUVMaster *pEngine, QObject *pParent = nullptr);
    ~CLinuxViewerClnt() override;

    void SendCommand(int nValue);
    void SendCommand(const QString &strText);

    // The answer file and its size limit ([client] viewer_answer_file_max_bytes).
    static QString AnswerFilePath();
    static qint64 AnswerFileLimit();

public slots:
    void SlotReadyToRead();

private slots:
    void onDisconnected();
    void onRedial();
    void onConnected();

private:
    void CreateClientSocket();
    void sendItem(const QByteArray &baItem);
    static void appendToAnswerFile(const QByteArray &baData);

    CNUVMaster *mpEngine;
    QTcpSocket *mpSocket;
    QTimer *mpRedialTimer;
    bool mbRedialing = false;
};

#endif
