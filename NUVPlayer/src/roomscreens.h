#ifndef ROOMSCREENS_H
#define ROOMSCREENS_H

#include <QObject>
#include <QString>

class CRandromCode;

// The room screens over the wallpaper: the room name window (room name and
// code lines), the date window and the code-only window, with their copies
// on a second screen. CRandromCode owns one and drives it; everything about
// windows, fonts, places and colours lives here.
//
// Calls made by CRandromCode:
//  - the constructor builds the windows and shows them as the config files
//    say (room name line from CRandromCode::getHostIp());
//  - showRoomCode(code) after every new room code: the code lines of the
//    room name windows (only while roomcode.txt and roomcodeshow.txt exist,
//    coloured by roomcode.txt) and the labels of the code-only windows, each
//    with the translated "Code: " (context "CRandromCode") before the code;
//  - ShowCode(1) shows the code-only windows for 15 s while roomcode.txt
//    exists; ShowCode(0) does nothing;
//  - hideAll(1) hides the room name and date windows, hideAll(0) shows them
//    again as the config files say.
class CRoomScreens : public QObject
{
    Q_OBJECT
public:
    explicit CRoomScreens(CRandromCode *pOwner);
    ~CRoomScreens() override;

    void showRoomCode(const QString &strCode);
    void ShowCode(int mode);
    void hideAll(int mode);

    bool hasSecondScreen() const;
    bool isShowingAll() const { return iShowingAll == 1; }
    QString codeOnlyText() const { return mstrCodeOnlyText; }

private:
    CRandromCode *mpOwner;
    int iShowingAll = 1;
    QString mstrCodeOnlyText;
};

#endif
