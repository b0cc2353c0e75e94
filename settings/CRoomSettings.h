#ifndef CROOMSETTINGS_H
#define CROOMSETTINGS_H

#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui_CRoomSettings.h"

class CMainWindow;
class CStyleLoad;

// The "Room Code, Room Name Settings" page. Every choice is written at once
// as a small file of the config folder, which the room display program, the
// control server and the unit's own client read:
//   roomname.txt / roomcode.txt / strDateTime.txt  text colour "r,g,b" LF;
//                                                  existence = shown
//   roomnamevalueshow.txt   custom room name, LF
//   roomcodeshow.txt        "1" LF: keep the room code on the wallpaper
//   roomcodebothscreen.txt  "1" LF: second display too
//   refreshtime.txt         room-code refresh minutes, no line end
// The page is filled from the files once, when it is built, before any
// handler is connected, so building it writes nothing.
class CRoomSettings : public QWidget, public Ui::CRoomSettings
{
    Q_OBJECT
public:
    CRoomSettings(CMainWindow *pOwner, QWidget *pParent = nullptr);
    ~CRoomSettings() override;

    void init();
    void CreateFile(const QString &strName);
    void DeleteFile(const QString &strName);

    // The colour text of a button's style: everything after the first "("
    // without ")" and ";".
    static QString ColorText(const QString &strStyleSheet);

public slots:
    void CheckAndSetOptns();
    void ReadIPfromFile();
    void SetFileNameToString();
    void SetMsgToString();
    void SlotGetColor();
    void SlotOnApplyBtn();
    void SlotShowRoomName(bool bOn);
    void SlotOnChkBoxStateChange(int nState);
    void SlotChangeRefreshTime(const QString &strMinutes);

private:
    int showBrandBox(const QString &strText, int nButtons);
    QString path(const QString &strName) const;
    void writeText(const QString &strName, const QString &strText);

    QString mstrConfigPath;
    CMainWindow *mpOwner;
    CStyleLoad *mpStyleLoad;
    QString mstrRoomNameFile;
    QString mstrRoomNameValueFile;
    QString mstrRoomCodeFile;
    QString mstrRoomCodeShowFile;
    QString mstrBothScreenFile;
    QString mstrDateTimeFile;
    QString mstrCustomNameMsg;
    QStringList mlstRefreshTimes;
};

#endif
