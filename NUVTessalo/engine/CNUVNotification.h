#ifndef CNUVNOTIFICATION_H
#define CNUVNOTIFICATION_H

#include <QObject>
#include <QString>
#include <QStringList>

class CNUVMaster;
class CNotificationCenter;

// Key/value notifications between the engine and the presentation programs
// beside the client. Keys sent ("-ksbCaptureCard", "-ksbPIPMode", ...) and
// keys received ("-ksbViewerClosed", "-ksbScreenNumber", ...) are compared
// exactly.
//
// Where the build has a notification center (the participant's build), every
// sent pair is posted as "ChangedNotification" with the key as object and the
// user information {CommandSymbol: key, NewValue: value}, and the bridge
// observes "ReverseNotification" for each received key. Without one (the room
// unit's own client) the capture-card and picture-in-picture keys become
// viewer-link codes 21 and 22 and nothing is received this way.
class CNUVNotification : public QObject
{
public:
    CNUVNotification(CNUVMaster *pEngine, QObject *pParent = nullptr);

    void addNotification();
    void SendNotification(const QString &strKey, const QString &strValue);
    void valueRecived(const QString &strKey, const QString &strValue);

    // Posts one pair on a center: "ChangedNotification", the key as object.
    static void Post(CNotificationCenter *pCenter, const QString &strKey, const QString &strValue);

    // The keys observed, in the order they are registered.
    static const QStringList &ReceivedKeys();
    bool ClosedFlag() const { return mbClosed; }
    CNotificationCenter *Center() const { return mpCenter; }

private:
    static QString tr(const char *pszText);

    CNUVMaster *mpEngine;
    CNotificationCenter *mpCenter = nullptr;
    bool mbClosed = false;
};

#endif
