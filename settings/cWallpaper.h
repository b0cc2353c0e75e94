#ifndef CWALLPAPER_H
#define CWALLPAPER_H

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui_cWallpaper.h"

class CMainWindow;
class CStyleLoad;
class QFrame;
class QProgressBar;

// The Wallpaper page: asks the control server to mount a USB drive
// ("MountWallUSB"), waits 20 s, reads the picture names the mount script
// leaves in config/wall.txt, previews the chosen picture from the mount
// folder and copies it over config/Default.png.
class cWallpaper : public QWidget, public Ui::cWallpaper
{
    Q_OBJECT
public:
    cWallpaper(CMainWindow *owner, QWidget *parent = nullptr);
    ~cWallpaper() override;

    void init();
    void CreateDialog();
    void ShowMsgToAskForUSBDrive();
    void ShowMsgBox(const QString &strText);
    void ChkWhetherUSBMountOrNot();

    static QString ListFile();       // config/wall.txt
    static QString WallpaperFile();  // config/Default.png

    // Ticks of one mount wait (200 ms each, 20 s in all).
    static const int knWaitTicks = 100;

    QTimer mTimerMount;
    int mnProgressCount = 0;
    QProgressBar *mpProgressBar = nullptr;
    QFrame *mpWaitFrame = nullptr;
    CMainWindow *mpMainWindow = nullptr;
    CStyleLoad *mpStyleLoad = nullptr;
    int mnMountAttempts = 0;

public slots:
    void slotSetWall();
    void SlotOnTimer();
    void SlotImportWallpapers();
    void SlotPreviewWallpaper(const QString &strName);

private:
    QString brand() const;
    void startMountWait();
    void endWait();
    void fillList(const QString &strList);
    // The list file's text up to its first NUL; false when it cannot be read.
    static bool readList(QString &strList);
};

#endif
