#ifndef ROOMSCREENS_H
#define ROOMSCREENS_H

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QString>

#include "ui_frmLocationRoomCode.h"
#include "ui_frmRoomCodeOnly.h"
#include "ui_frmShowDateTime.h"

class CRandromCode;
class QDesktopWidget;
class QLabel;
class QTimer;
class QWidget;

// The windows a person in the room sees over the desktop wallpaper:
//  - the room name window, bottom left: "Room Name: " + the name, and
//    "Code: " + the room code;
//  - the date window, top right: time and date;
//  - the code-only window, bottom right: the code in large type, shown for
//    15 s when a client asks for the code;
//  - on a unit with a second screen, copies of the room name window and of
//    the code-only window.
//
// The room code object (CRandromCode) owns one of these for the whole run:
// it makes the codes and hands each new one to showRoomCode(), passes client
// requests on to ShowCode(), and hands the dispatcher's "<HideAll>" /
// "<ShowAll>" on to hideAll().
//
// Everything is read from the config folder once, at construction (colours,
// language, clock format, screen sizes); only the existence of the flag files
// is tested again at every hideAll() and ShowCode(). Screens narrower than
// 1920 pixels get their font sizes cut by the per-cent the screen is smaller
// than 1920 x 1080.
class CRoomScreens : public QObject
{
    Q_OBJECT

public:
    // Builds the windows and shows them as the config files say; the room
    // name line comes from pOwner->getHostIp(), the paths of the flag files
    // from pOwner's members.
    explicit CRoomScreens(CRandromCode *pOwner);
    ~CRoomScreens() override;

    // A new room code: the code lines of the room name windows (coloured from
    // roomcode.txt, empty unless roomcode.txt and roomcodeshow.txt both exist)
    // and the labels of the code-only windows, each "Code: " + the code.
    void showRoomCode(const QString &strCode);
    // Mode 1 while roomcode.txt exists: show the code-only window (and its
    // second-screen copy where configured) for 15 s from now. Else nothing.
    void ShowCode(int mode);
    // Mode 1 hides the room name and date windows; any other mode shows them
    // again as the flag files say. The code-only windows are left alone.
    void hideAll(int mode);

    bool hasSecondScreen() const { return iSDesktopHeight != -1; }
    bool isShowingAll() const { return iShowingAll == 1; }
    QString codeOnlyText() const;

    // The date window's text for a moment, in the given format and language.
    static QString DateText(const QDateTime &oWhen, const QString &strFormat,
                            const QString &strLangCode);
    // A point size of the forms as this unit's main screen shows it.
    int ScaledPointSize(int nPointSize) const;

public slots:
    int updateDate();
    int HidefrmRoomCodeOnly();

public:
    // Sizes of the main screen relative to 1920 x 1080, in per cent.
    int widthDiff = 0;
    int width = 0;
    int heightDiff = 0;
    int height = 0;
    int factor = 0;
    QFont fontForRoomCodeOnly;

    QTimer *timerHide = nullptr;
    QTimer *mpDateTimer = nullptr;

    Ui::frmLocationRoomCode uiLocation;
    Ui::frmLocationRoomCode uiLocation1;
    Ui::frmShowDateTime uiShowDateTime;
    Ui::frmRoomCodeOnly uiRoomCodeOnly;
    Ui::frmRoomCodeOnly uiRoomCodeOnly1;

    // The five windows; parentless, never deleted (they live as long as the
    // program).
    QWidget *qtwidl = nullptr;                    // room name, main screen
    QWidget *qtRoomCodeReplication = nullptr;     // room name, second screen
    QWidget *qtDateTime = nullptr;                // date, main screen
    QWidget *qtRoomCodeOnly = nullptr;            // code only, main screen
    QWidget *qtRoomCodeOnlyReplication = nullptr; // code only, second screen

    CRandromCode *mpOwner = nullptr;
    QString strDateFormat;
    QDesktopWidget *mydesk = nullptr;
    int iDesktopHeight = 0;
    int iDesktopWidth = 0;
    int iSDesktopHeight = -1; // -1: no second screen
    int iSDesktopWidth = 0;
    int iShowingAll = 1;

    QString vstrLangCode;

private:
    void MeasureScreens();
    void ReadLanguage();
    // Each line of a colour file ("r,g,b") in turn becomes the labels' whole
    // style sheet; the last line wins. False when the file does not open.
    static bool ApplyColourLines(const QString &strFile, const QList<QLabel *> &lstLabels);
    static void PlaceCodeOnlyLabel(QLabel *pLabel, int &nWidth, int &nHeight);
};

#endif
