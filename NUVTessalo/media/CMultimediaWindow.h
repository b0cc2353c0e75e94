#ifndef CMULTIMEDIAWINDOW_H
#define CMULTIMEDIAWINDOW_H

#include <QStringList>
#include <QWidget>

#include "IView.h"
#include "ui_CMultimediaWindow.h"

class CMainWindow;
class CMedia;
class CMediaLibrary;
class Delegate;
class QTableWidgetItem;

// The main window's side panel "Multimedia_Window": the user's media
// library as a table, and a player strip (playing name, seek slider, volume
// pop-up, seven transport buttons) that remote-controls what the room
// display plays. The panel sends nothing itself: every action is a call on
// the media control object (pause, resume, next, previous, forward, rewind,
// seek and the status texts), on the library object (play, stop) or on the
// library store (add, delete, read).
//
// The files to play are the checked rows, or, after a double-click, the
// selected row ("selection mode").
class CMultimediaWindow : public QWidget, public Ui::CMultimediaWindow, public IView
{
    Q_OBJECT
public:
    CMultimediaWindow(QWidget *pParent, CMainWindow *pMainWindow);
    ~CMultimediaWindow() override;

    // Registers the panel with the main window under its panel name.
    static void RegisterPanel();

    Q_INVOKABLE void DsbEnbPlayPannel(bool bEnable);
    void SetValueOfMediaProgress(const QString &strValue);
    void SetMediaName(const QString &strPath);
    void FillMediaLibrary(const QStringList &lstPaths);
    QStringList SelectedMedia();
    Q_INVOKABLE void onMainWindowFileRecived(const QStringList &lstFiles);
    void setMouseOver(int nRow, int nX, int nY) override;
    void SetSelectionMode(bool bOn) { mbSelectionMode = bOn; }
    bool SelectionMode() const { return mbSelectionMode; }
    QStringList PendingFiles() const { return mlstPendingFiles; }
    int ProgressReports() const { return mnProgressReports; }
    CMedia *MediaControl() const { return mpMedia; }
    CMediaLibrary *MediaLibraryObject() const { return mpMediaLibrary; }

    // Called by name by the engine and the main window.
    Q_INVOKABLE bool HasPlayState() const;
    Q_INVOKABLE void StopMedia();
    Q_INVOKABLE void SlotReadMediaProgress(QString strStatus);

public slots:
    void onSlotMediaIsPlaying();
    void onSlotGetVolume(int nVolume);
    void SlotShowVolumeBar();
    void OnSlotPrevMedia();
    void OnSlotRewindMedia();
    void OnSlotStopMedia();
    void OnSlotPlayMedia();
    void OnSlotPauseMedia();
    void OnSlotForwardMedia();
    void OnSlotNextMedia();
    void OnSlotAddMedia();
    void OnSlotDeleteMedia();
    void SlotSelectMediaToPlay(QTableWidgetItem *pItem);
    void SlotItemDoubleClicked(QTableWidgetItem *pItem);
    void onSlotSliderReleased();
    void onSlotVolumeSliderReleased();
    void onSlotPlayMediaOnDoubleClicked();
    void onSlotCheckMediaIsPlayingOnDoubleClicked();

protected:
    bool event(QEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void dragEnterEvent(QDragEnterEvent *pEvent) override;
    void dropEvent(QDropEvent *pEvent) override;

private:
    void FillMediaTable();
    void SetLibraryTable(int nRow, const QString &strPath);
    bool transportRefused();
    bool askForDisplay();
    void enableControls();
    void showNotice(const QString &strText);

    CMedia *mpMedia = nullptr;
    CMediaLibrary *mpMediaLibrary = nullptr;
    Delegate *mpDelegate = nullptr;
    bool mbSelectionMode = false;
    QStringList mlstLibraryPaths;
    QStringList mlstPendingFiles;
    CMainWindow *mpMainWindow = nullptr;
    int mnHoverRow = -1;
    int mnProgressReports = 0;
    int mnDoubleClickedRow = -1;
};

#endif
