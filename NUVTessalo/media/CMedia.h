#ifndef CMEDIA_H
#define CMEDIA_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include "CSqlite.h"

class CMFileSenderSocket;
class CMultimediaWindow;
class CNUVMaster;

// The client's remote control for media played full screen by the room
// display program, and the media library the panel shows.
//
// Every transport action is one Play record on the engine's display link
// (TCP 9984); the files themselves are never sent: each one is named by its
// address on the client's own file relay, from which the display program
// fetches it:
//
//   <Play><Commands><OSType>en</OSType><Operation>N</Operation>
//   <UserHandle>1 or the seek position</UserHandle><UserNickName>user</UserNickName>
//   <LocalIP>own address</LocalIP><FileSelected><File>ftp://own:9954/<abs path>[LF]</File>...
//   </FileSelected></Commands></Play>
//
// (one line on the wire, no terminator). The display program answers with
// short status texts ("-4|", "-3|" + address, "-1", play positions), which
// SlotReadMediaProgress turns into the shared play state, the panel's
// progress, the playing name and the enabled state of the panel.
//
// The library is held twice: as the list of absolute paths the panel shows
// and as rows of the client store's MediaInformationTable, found and deleted
// by their absolute path.
class CMedia : public QObject
{
    Q_OBJECT
public:
    // Operation codes of the Play record that this class sends.
    enum PlayOperation {
        eOPFpPause = 8,
        eOPFpPausePlay = 9,
        eOPNext = 10,
        eOPPrev = 11,
        eOPFStop = 12,
        eOPMacSPlay = 14,
        eOPForward = 20,
        eOPRewind = 21,
        eOPSetPosition = 22
    };

    // The third argument is accepted and not used: the panel owns the object.
    CMedia(CNUVMaster *pMaster, CMultimediaWindow *pWindow, QObject *pParent = nullptr);
    ~CMedia() override;

    // The client's play state in the two low bits: 0 nothing playing,
    // 1 playing, 2 paused. Shared by every CMedia object.
    static quint8 sButtonHandleMedia;
    static int PlayState() { return sButtonHandleMedia & 0x03; }
    static void SetPlayState(int nState);

    virtual void PlayMedia();
    virtual void PauseMedia();
    virtual void PausethenPlay();
    virtual void StopMedia();

    void NextMedia();
    void PrevMedia();
    void ForwardMedia();
    void RewindMedia();
    void SliderValueChange(int nPosition);
    void HandleMedia();

    // The record for one operation; lstFiles only for eOPMacSPlay.
    QByteArray PlayRecord(int nOperation, const QString &strUserHandle,
                          const QStringList &lstFiles = QStringList()) const;
    // "ftp://" own address ":9954/" absolute path.
    static QString MediaAddress(const QString &strOwnAddress, const QString &strPath);

    // Library store.
    void SetMediaData(const QStringList &lstPaths);
    void WriteMediaTableNew(const QStringList &lstPaths);
    void ReadMediaTable();
    void DeleteMedia(const QStringList &lstPaths);
    QStringList MediaLibrary() const { return mlstMediaLibrary; }
    static QString FormateFilesize(qint64 nBytes);
    static qint64 ConvertFilesizeToBytes(const QString &strText);
    // True when the suffix (upper case, trimmed) holds a supported format.
    static bool IsSupportedFormat(const QString &strSuffix);
    static bool HasRefusedCharacter(const QString &strName);

    static const quint16 knRelayPort = 9954;
    static const int knNavThrottleMs = 2000;

signals:
    void StopDataTransfer(int nMode);

public slots:
    void SlotReadMediaProgress(QString strStatus);
    void CreateSocketThread();
    void DestroySocketThread(int nMode);
    void StopDataOnFileChange();

protected:
    void changePlayState(int nNewState, int nOperation);
    void sendOperation(int nOperation, const QString &strUserHandle = QStringLiteral("1"),
                       const QStringList &lstFiles = QStringList());
    bool navigationAllowed();
    void statusRefused();
    void statusStopped(const QString &strText);
    void statusPlaying(const QString &strText);
    CSqlite *store() const;

    CNUVMaster *mpMaster = nullptr;
    QPointer<CMultimediaWindow> mpMediaWindow;
    CMFileSenderSocket *mpFileSender = nullptr;
    QVector<CSqlite::StructMediaInformationTable> mvecMediaTable;
    QStringList mlstMediaLibrary;
    qint64 mnLastNavTime = -1;   // monotonic ms of the last Next/Previous sent; -1: none yet
    QString mstrFileName;
    qint64 mnFileSize = 0;
    QString mstrFileSize;
    QString mstrFileSuffix;
    QString mstrFileType;
    QString mstrFileLocation;
};

// Adds the play command itself: the panel's play button and double-click
// go through this object.
class CMediaLibrary : public CMedia
{
    Q_OBJECT
public:
    CMediaLibrary(CNUVMaster *pMaster, CMultimediaWindow *pWindow);

    void PlayMedia() override;

private:
    CNUVMaster *mpLibraryMaster = nullptr;
    CMultimediaWindow *mpLibraryWindow = nullptr;
};

#endif
