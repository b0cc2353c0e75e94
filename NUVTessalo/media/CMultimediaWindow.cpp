/*
 * Shows the user's media files in a table and turns clicks, drops and transport buttons into calls
 * on CMedia (list changes, pause, skip, seek) and CMediaLibrary (play, stop). A single click adds
 * a path to the pending list, which the row's check box mirrors; a double-click switches to
 * selection mode, where the selected row is what SelectedMedia() returns. The play state is static
 * in CMedia: 0 is idle, 1 playing, 2 paused. Incoming progress reports are counted, and that count
 * is what lets the panel declare that playback has started.
 */
#include "CMultimediaWindow.h"

#include "CMainWindow.h"
#include "CMedia.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "Delegate.h"
#include "DropData.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace {

// Serves both as the registration key and as the widget's object name, so the two cannot drift
// apart.
const char *const kPanelName = "Multimedia_Window";
const int kNoticeSeconds = 3;
// Gap between a double-click, which may first stop running media, and the play call that follows
// it.
const int kDoubleClickPlayMs = 500;
// Wait between that play call and the look at the progress counter.
const int kPlayCheckMs = 2000;

// The order has to match the header labels set in the constructor. eLocation is hidden and holds
// the full path, which is how a row is mapped back to its file.
enum Column { eName = 0, eType = 1, eSize = 2, eLocation = 3 };

const char *const kPlainButtonCss = "QPushButton{color: rgb(255, 255, 255);"
                                    "background-color: rgb(62, 146, 206);border: none;}";

} // namespace

void CMultimediaWindow::RegisterPanel()
{
    // The lambda captures nothing and gets all it needs as arguments, so it can be kept and called
    // long after this function has returned.
    CMainWindow::RegisterSidePanel(QLatin1String(kPanelName), [](QWidget *pArea, CMainWindow *pWindow) {
        return new CMultimediaWindow(pArea, pWindow);
    });
}

// Works without a main window: no style sheet is loaded, notices are dropped and CMedia gets a
// null master. The order matters further down: the table's columns and delegate come first, then
// mpMedia, then the connections, and the first fill last.
CMultimediaWindow::CMultimediaWindow(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(pParent)
    , mpMainWindow(pMainWindow)
{
    // Resources linked in from a static library are not registered by themselves; this call makes
    // the ":/" paths usable before the form refers to them.
    Q_INIT_RESOURCE(MediaImages);
    setupUi(this);
    setParent(pParent);
    // Set after setupUi(), which gives an unnamed widget the name from its form.
    setObjectName(QLatin1String(kPanelName));

    for (QPushButton *pButton : {mcPushBtnMyMedia, mcPushBtnNUVGateway, mcPushBtnMediaLibrary,
                                 mcPushBtnStreamingPlayer, mcPushBtnAddMedia, mcPushBtnDeleteMedia})
        pButton->setStyleSheet(QLatin1String(kPlainButtonCss));
    const QString strCss = mpMainWindow ? mpMainWindow->StyleLoader().LoadMediaWindowCss() : QString();
    if (!strCss.isEmpty()) {
        // The loaded rules are appended to what each widget already has, so for the buttons styled
        // above they win over the plain colours where both set the same property.
        for (QWidget *pWidget : std::initializer_list<QWidget *>{
                 mcTblWidgetMediaList, mcTblWidgetMediaList->horizontalHeader(),
                 mcTblWidgetMediaList->verticalScrollBar(), mcHoriSliderSeekBar, mcVolumeSlider, mcPushBtnAddMedia,
                 mcPushBtnDeleteMedia, mcPushBtnMyMedia, mcWidgetPlayer})
            pWidget->setStyleSheet(pWidget->styleSheet() + strCss);
    }
    setWindowTitle(tr("MULTIMEDIA"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    mcLabelPlayingFileName->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    mnProgressReports = 0;
    mcWidgetVolumeBar->hide();
    mcPushBtnNUVGateway->hide();
    mcPushBtnMediaLibrary->hide();
    mcPushBtnStreamingPlayer->hide();
    mbSelectionMode = false;
    mnHoverRow = -1;
    mpDelegate = new Delegate(this);

    QTableWidget *pTable = mcTblWidgetMediaList;
    pTable->setItemDelegate(mpDelegate);
    pTable->setColumnCount(4);
    pTable->setHorizontalHeaderLabels({tr("Name"), tr("File Type"), tr(" Size"), tr("Media Location")});
    // Hidden but filled: the code reads paths from this column, so it must not be removed as
    // unused.
    pTable->setColumnHidden(eLocation, true);
    // Fixed sections cannot be dragged, so the widths below hold: 300 + 110 + 108 = 518 pixels for
    // the three visible columns.
    pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pTable->setColumnWidth(eName, 300);
    pTable->setColumnWidth(eType, 110);
    pTable->setColumnWidth(eSize, 108);
    pTable->verticalHeader()->hide();
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double-click is the gesture for playing, so it must not open a cell editor.
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Eliding in the middle keeps both the start of a long file name and its extension readable.
    pTable->setTextElideMode(Qt::ElideMiddle);
    pTable->setShowGrid(false);
    setAcceptDrops(true);

    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    // The transport slots use mpMedia without a null check, so it is created before any button is
    // connected.
    mpMedia = new CMedia(pMaster, this, nullptr);
    connect(mcPushBtnVolume, &QPushButton::clicked, this, &CMultimediaWindow::SlotShowVolumeBar);
    connect(mcPushBtnPrevious, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotPrevMedia);
    connect(mcPushBtnRewind, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotRewindMedia);
    connect(mcPushBtnStop, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotStopMedia);
    connect(mcPushBtnPlay, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotPlayMedia);
    connect(mcPushBtnPause, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotPauseMedia);
    connect(mcPushBtnForward, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotForwardMedia);
    connect(mcPushBtnNext, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotNextMedia);
    connect(mcPushBtnAddMedia, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotAddMedia);
    connect(mcPushBtnDeleteMedia, &QPushButton::clicked, this, &CMultimediaWindow::OnSlotDeleteMedia);
    // Qt delivers the first click of a double-click here too, before itemDoubleClicked, so the
    // row's pending state has already been toggled once when that slot runs.
    connect(pTable, &QTableWidget::itemClicked, this, &CMultimediaWindow::SlotSelectMediaToPlay);
    connect(pTable, &QTableWidget::itemDoubleClicked, this, &CMultimediaWindow::SlotItemDoubleClicked);
    if (pMaster)
        connect(pMaster, &CNUVMaster::onGetVolume, this, &CMultimediaWindow::onSlotGetVolume);
    // Both sliders act when their handle is pressed, not when it is let go.
    connect(mcHoriSliderSeekBar, &QSlider::sliderPressed, this, &CMultimediaWindow::onSlotSliderReleased);
    connect(mcVolumeSlider, &QSlider::sliderPressed, this, &CMultimediaWindow::onSlotVolumeSliderReleased);
    // The state is static and would otherwise carry over from an earlier panel.
    CMedia::SetPlayState(0);

    FillMediaTable();

    // Without a master the type is -1 and the slider keeps the range from the form, as it does for
    // any value other than 0 and 1. With the range 20 to 100, a reported volume of 5 is shown as
    // 20, since QSlider clamps to its range.
    const int nOsType = pMaster ? pMaster->mpData->GetOsType() : -1;
    if (nOsType == 0)
        mcVolumeSlider->setRange(0, 100);
    else if (nOsType == 1)
        mcVolumeSlider->setRange(20, 100);
}

// Both helpers are deleted here, while the panel's own members still exist. The pointers are
// nulled because StopMedia() and SlotReadMediaProgress() test them and can be reached by name.
CMultimediaWindow::~CMultimediaWindow()
{
    delete mpMediaLibrary;
    mpMediaLibrary = nullptr;
    delete mpMedia;
    mpMedia = nullptr;
    close();
}

// Loads the stored list through CMedia, shows it, then creates the library object. Meant to run
// once, from the constructor, because it allocates mpMediaLibrary without looking at an earlier
// one.
void CMultimediaWindow::FillMediaTable()
{
    mpMedia->ReadMediaTable();
    FillMediaLibrary(mpMedia->MediaLibrary());
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    mpMediaLibrary = new CMediaLibrary(pMaster, this);
}

void CMultimediaWindow::showNotice(const QString &strText)
{
    if (mpMainWindow)
        mpMainWindow->ShowErrorWindow(strText, kNoticeSeconds);
}

// ------------------------------------------------------------ operations called by name

bool CMultimediaWindow::HasPlayState() const
{
    const int nState = CMedia::PlayState();
    return nState == 1 || nState == 2;
}

// Goes straight to the library object: unlike OnSlotStopMedia() it shows no notice and leaves the
// selection and the selection mode as they are.
void CMultimediaWindow::StopMedia()
{
    if (mpMediaLibrary)
        mpMediaLibrary->StopMedia();
}

void CMultimediaWindow::SlotReadMediaProgress(QString strStatus)
{
    if (mpMedia)
        mpMedia->SlotReadMediaProgress(strStatus);
}

// ------------------------------------------------------------ table

void CMultimediaWindow::FillMediaLibrary(const QStringList &lstPaths)
{
    // The table is rebuilt from nothing on each call, one row per path in list order. Ticks
    // survive because SetLibraryTable() takes them from mlstPendingFiles; a row selection does
    // not. With "b" pending, a refill with a, b, c ticks row 1.
    QTableWidget *pTable = mcTblWidgetMediaList;
    pTable->clearContents();
    pTable->setRowCount(0);
    pTable->setFocus();
    pTable->setItemDelegate(mpDelegate);
    mlstLibraryPaths = lstPaths;
    for (const QString &strPath : lstPaths) {
        const int nRow = pTable->rowCount();
        pTable->insertRow(nRow);
        SetLibraryTable(nRow, strPath);
    }
}

// Name and type come from the path text alone, so they are right even for a file that is gone; its
// size is then 0. suffix() takes what follows the last dot: "clip.final.mp4" gives the type "MP4".
// The tick needs the path to match a pending entry character for character.
void CMultimediaWindow::SetLibraryTable(int nRow, const QString &strPath)
{
    const QFileInfo oInfo(strPath);
    // The box is set by the panel only (a click on the row toggles it), so
    // the item is not user-checkable: a click on the box itself must not
    // toggle it a second time.
    QTableWidgetItem *pName = new QTableWidgetItem(oInfo.fileName());
    pName->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pName->setCheckState(mlstPendingFiles.contains(strPath) ? Qt::Checked : Qt::Unchecked);
    QTableWidgetItem *pType = new QTableWidgetItem(oInfo.suffix().toUpper());
    pType->setTextAlignment(Qt::AlignCenter);
    pType->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QTableWidgetItem *pSize = new QTableWidgetItem(CMedia::FormateFilesize(oInfo.size()));
    pSize->setTextAlignment(Qt::AlignCenter);
    pSize->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QTableWidgetItem *pLocation = new QTableWidgetItem(strPath);
    pLocation->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    mcTblWidgetMediaList->setItem(nRow, eName, pName);
    mcTblWidgetMediaList->setItem(nRow, eType, pType);
    mcTblWidgetMediaList->setItem(nRow, eSize, pSize);
    mcTblWidgetMediaList->setItem(nRow, eLocation, pLocation);
}

// Toggles the file of the clicked row. The pending list decides and the box follows it, so both
// must change together. Any column will do, as the name and path are looked up by row.
void CMultimediaWindow::SlotSelectMediaToPlay(QTableWidgetItem *pItem)
{
    if (mcWidgetVolumeBar->isVisible())
        mcWidgetVolumeBar->hide();
    if (!pItem || pItem->tableWidget() != mcTblWidgetMediaList)
        return;
    const int nRow = pItem->row();
    QTableWidgetItem *pBox = mcTblWidgetMediaList->item(nRow, eName);
    QTableWidgetItem *pLocation = mcTblWidgetMediaList->item(nRow, eLocation);
    // A partially checked box marks a row that clicks leave alone.
    if (!pBox || !pLocation || pBox->checkState() == Qt::PartiallyChecked)
        return;
    const QString strPath = pLocation->text();
    if (!mlstPendingFiles.contains(strPath)) {
        mlstPendingFiles.append(strPath);
        pBox->setCheckState(Qt::Checked);
    } else {
        // A list taken over by onMainWindowFileRecived() may hold a path twice; removing every
        // copy keeps list and box in agreement.
        mlstPendingFiles.removeAll(strPath);
        pBox->setCheckState(Qt::Unchecked);
        // In selection mode the selected row is the file to play, so it has to stay selected.
        if (!mbSelectionMode)
            mcTblWidgetMediaList->clearSelection();
    }
    CNUVFunc::WriteLog(QStringLiteral("CMWSMP"), QString::number(mlstPendingFiles.size()));
}

// Returns the files in table order, not in the order they were clicked: ticking row 3 and then row
// 1 gives row 1 first. Pending paths that have no row are not returned.
QStringList CMultimediaWindow::SelectedMedia()
{
    QStringList lstFiles;
    QTableWidget *pTable = mcTblWidgetMediaList;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        QTableWidgetItem *pLocation = pTable->item(nRow, eLocation);
        QTableWidgetItem *pBox = pTable->item(nRow, eName);
        if (!pLocation || !pBox)
            continue;
        if (mbSelectionMode) {
            if (pLocation->isSelected()) {
                // With extended selection and no modifier key held, selectRow() replaces the whole
                // selection. If rows 2 and 5 were selected, row 2 is taken, row 5 no longer tests
                // as selected, and the result is a single file.
                pTable->selectRow(nRow);
                lstFiles << pLocation->text();
            }
        } else if (pBox->checkState() == Qt::Checked) {
            lstFiles << pLocation->text();
        }
    }
    CNUVFunc::WriteLog(QStringLiteral("CMWSM"), QString::number(lstFiles.size()));
    return lstFiles;
}

void CMultimediaWindow::setMouseOver(int nRow, int, int)
{
    if (nRow == mnHoverRow)
        return;
    QTableWidget *pTable = mcTblWidgetMediaList;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
        QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
        if (!pItem)
            break;
        pItem->setBackground(Qt::white);
    }
    // -1 means no row has been remembered yet. The remembered row may also have vanished in a
    // refill; item() then returns null and the loop ends at once.
    if (mnHoverRow >= 0) {
        for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
            QTableWidgetItem *pItem = pTable->item(mnHoverRow, nColumn);
            if (!pItem)
                break;
            pItem->setBackground(Qt::white);
        }
    }
    mnHoverRow = nRow;
}

// ------------------------------------------------------------ play button and double-click

// A participant who does not present asks the room for the display first.
bool CMultimediaWindow::askForDisplay()
{
    // True means a request has gone out and the caller must give up its own action. False means it
    // may go on: there is no master, the group is not "9", or this user already presents.
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (!pMaster || pMaster->mpData->mstrGroupId != QLatin1String("9") || pMaster->mbPresenting)
        return false;
    mpMainWindow->mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/PRESENT-Waiting")));
    // Under any other application name the button keeps its text and just the icon changes.
    if (mpMainWindow->ApplicationName() == QLatin1String("Tessalo"))
        mpMainWindow->mcpushbtnDisplay->setText(tr("Display Me"));
    else if (mpMainWindow->ApplicationName() == QLatin1String("Oro"))
        mpMainWindow->mcpushbtnDisplay->setText(tr("Step-In"));
    pMaster->SendRequestForDisplay();
    return true;
}

// The checks run from display rights over "nothing chosen" to the gateway view. State 2 gets past
// the second check with nothing selected or pending, because paused media needs no new choice.
void CMultimediaWindow::OnSlotPlayMedia()
{
    if (askForDisplay())
        return;
    const int nState = CMedia::PlayState();
    if (mcTblWidgetMediaList->selectedItems().isEmpty() && mlstPendingFiles.isEmpty() && nState != 2) {
        showNotice(tr("Please select media to play."));
        return;
    }
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (pMaster && pMaster->mpData->mbViewing) {
        showNotice(tr("Please stop gateway view to start media"));
        return;
    }
    // Media already plays, so a second press is ignored without a notice.
    if (nState == 1)
        return;
    // From here on SelectedMedia() reads the check boxes again, not a row left selected by an
    // earlier double-click.
    mbSelectionMode = false;
    mpMediaLibrary->HandleMedia();
}

// Selects the row, stops whatever is running and starts playback later from a timer. The refusals
// come after the row has been selected and unticked, so those changes stay even when nothing is
// played.
void CMultimediaWindow::SlotItemDoubleClicked(QTableWidgetItem *pItem)
{
    const int nRow = (pItem && pItem->tableWidget()) ? pItem->row() : -1;
    CNUVFunc::WriteLog(QStringLiteral("CMWIDC"), QString::number(nRow));
    if (nRow < 0)
        return;
    QTableWidget *pTable = mcTblWidgetMediaList;
    pTable->clearSelection();
    pTable->selectRow(nRow);
    if (QTableWidgetItem *pBox = pTable->item(nRow, eName))
        pBox->setCheckState(Qt::Unchecked);
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (pMaster && pMaster->mpData->mbViewing) {
        showNotice(tr("Please stop gateway view to start media"));
        return;
    }
    if (askForDisplay())
        return;
    const int nState = CMedia::PlayState();
    if (nState == 1 || nState == 2) {
        // Cleared before the stop on purpose: OnSlotStopMedia() wipes the table selection in
        // selection mode, which would drop the row selected above.
        mbSelectionMode = false;
        OnSlotStopMedia();
    }
    // Kept as a row number, since an item pointer could dangle if the table is refilled before the
    // timer fires.
    mnDoubleClickedRow = nRow;
    QTimer::singleShot(kDoubleClickPlayMs, this, &CMultimediaWindow::onSlotPlayMediaOnDoubleClicked);
}

void CMultimediaWindow::onSlotPlayMediaOnDoubleClicked()
{
    // Must be on before PlayMedia(), so that SelectedMedia() reports the selected row and not the
    // ticked ones. The row is selected again because the selection may have changed in the half
    // second since, and checked against rowCount() because rows may have gone.
    mbSelectionMode = true;
    if (mnDoubleClickedRow >= 0 && mnDoubleClickedRow < mcTblWidgetMediaList->rowCount())
        mcTblWidgetMediaList->selectRow(mnDoubleClickedRow);
    mpMediaLibrary->PlayMedia();
    // The check thus runs about 2500 ms after the double-click: 500 ms before the play call and
    // 2000 ms after it.
    QTimer::singleShot(kPlayCheckMs, this, &CMultimediaWindow::onSlotCheckMediaIsPlayingOnDoubleClicked);
}

void CMultimediaWindow::onSlotCheckMediaIsPlayingOnDoubleClicked()
{
    CNUVFunc::WriteLog(QStringLiteral("CMWSMDC"), QString::number(mnProgressReports));
    // Without a single progress report the start counts as unconfirmed, and state, controls and
    // pending files stay as they were.
    if (mnProgressReports < 1)
        return;
    mbSelectionMode = true;
    CMedia::SetPlayState(1);
    if (CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr)
        pMaster->mpData->mbMediaPlaying = true;
    enableControls();
    // Cleared just here, after playback is confirmed, so a start that failed does not cost the
    // user the ticked files.
    mlstPendingFiles.clear();
}

// ------------------------------------------------------------ transport buttons

bool CMultimediaWindow::transportRefused()
{
    // Refuses when all three hold: no row selected, state 0 and nothing pending. One selected row
    // is enough to let a command through to CMedia even while idle.
    if (mcTblWidgetMediaList->selectedItems().isEmpty() && CMedia::PlayState() == 0 && mlstPendingFiles.isEmpty()) {
        showNotice(tr("Please play media first."));
        return true;
    }
    return false;
}

// Like the four slots after it, this changes no state in the panel; it hands the command to CMedia
// once transportRefused() lets it pass.
void CMultimediaWindow::OnSlotPrevMedia()
{
    if (!transportRefused())
        mpMedia->PrevMedia();
}

void CMultimediaWindow::OnSlotRewindMedia()
{
    if (!transportRefused())
        mpMedia->RewindMedia();
}

void CMultimediaWindow::OnSlotPauseMedia()
{
    if (!transportRefused())
        mpMedia->PauseMedia();
}

void CMultimediaWindow::OnSlotForwardMedia()
{
    if (!transportRefused())
        mpMedia->ForwardMedia();
}

void CMultimediaWindow::OnSlotNextMedia()
{
    if (!transportRefused())
        mpMedia->NextMedia();
}

void CMultimediaWindow::OnSlotStopMedia()
{
    if (transportRefused())
        return;
    // In selection mode the selection marks the file being played, so it goes with the stop.
    // Otherwise it is the user's own and stays.
    if (mbSelectionMode)
        mcTblWidgetMediaList->clearSelection();
    mbSelectionMode = false;
    mpMediaLibrary->StopMedia();
}

// ------------------------------------------------------------ volume and seek

void CMultimediaWindow::SlotShowVolumeBar()
{
    if (mcWidgetVolumeBar->isVisible()) {
        mcWidgetVolumeBar->hide();
        return;
    }
    // The answer arrives through the onGetVolume signal in onSlotGetVolume(), which then moves the
    // slider.
    if (CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr)
        pMaster->getVol();
    // At the right edge of the volume button, reaching down over the table.
    const QPoint oAt = mcPushBtnVolume->mapTo(this, QPoint(mcPushBtnVolume->width(), 0));
    mcWidgetVolumeBar->move(oAt);
    mcWidgetVolumeBar->show();
    // The pop-up overlaps the table, and a sibling higher in the stacking order would cover it.
    mcWidgetVolumeBar->raise();
}

// setValue() does not emit sliderPressed, so a volume reported to the panel is not sent back as a
// new setting.
void CMultimediaWindow::onSlotGetVolume(int nVolume)
{
    mcVolumeSlider->setValue(nVolume);
}

void CMultimediaWindow::onSlotVolumeSliderReleased()
{
    const int nPosition = mcVolumeSlider->sliderPosition();
    CNUVFunc::WriteLog(QStringLiteral("CMWSVSR"), QString::number(nPosition));
    if (CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr)
        pMaster->SetVol(nPosition);
}

void CMultimediaWindow::onSlotSliderReleased()
{
    const int nPosition = mcHoriSliderSeekBar->sliderPosition();
    CNUVFunc::WriteLog(QStringLiteral("CMWSSR"), QString::number(nPosition));
    // A seek needs media that plays or is paused; when idle the handle jumps back to the start.
    if (CMedia::PlayState() != 0)
        mpMedia->SliderValueChange(nPosition);
    else
        mcHoriSliderSeekBar->setValue(0);
}

// ------------------------------------------------------------ what the room display reports

void CMultimediaWindow::SetValueOfMediaProgress(const QString &strValue)
{
    // Every report counts, whatever its text, since the count is what proves that playback runs.
    // The value is a fraction turned into a percentage and cut, not rounded: "0.375" becomes 37.
    // Text that is not a number becomes 0. Moving the slider this way triggers no seek.
    ++mnProgressReports;
    mcHoriSliderSeekBar->setValue(int(strValue.toDouble() * 100));
}

void CMultimediaWindow::SetMediaName(const QString &strPath)
{
    // An empty name means nothing is playing any more, so the row that marked the played file is
    // released.
    if (strPath.trimmed().isEmpty() && mbSelectionMode)
        mcTblWidgetMediaList->clearSelection();
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    const QString strName = nSlash >= 0 ? strPath.mid(nSlash + 1) : strPath;
    // The display link carries the name as UTF-8 bytes, read one per character.
    // The name may be another client's file: plain text, never markup.
    mcLabelPlayingFileName->setTextFormat(Qt::PlainText);
    // toLatin1() turns each character back into the byte it stood for, and fromUtf8() decodes
    // those bytes: an "é" that arrives as the two characters U+00C3 and U+00A9 is shown as "é"
    // again.
    mcLabelPlayingFileName->setText(tr("Currently playing file:") + QString::fromUtf8(strName.toLatin1()));
}

// Callers set the play state to 1 first. From then on DsbEnbPlayPannel() leaves the buttons, table
// and seek slider alone, so controls disabled earlier have to be switched on here.
void CMultimediaWindow::enableControls()
{
    mcWidgetPlayer->setEnabled(true);
    mWidgetButtons->setEnabled(true);
    mcTblWidgetMediaList->setEnabled(true);
    mcHoriSliderSeekBar->setEnabled(true);
}

void CMultimediaWindow::DsbEnbPlayPannel(bool bEnable)
{
    CNUVFunc::WriteLog(QStringLiteral("CMWDEPP"), bEnable ? QStringLiteral("1") : QStringLiteral("0"));
    // While this client's own media plays or is paused its controls stay.
    if (CMedia::PlayState() == 0) {
        // The pop-up is not among the widgets disabled below, so it is closed instead.
        if (!bEnable && mcWidgetVolumeBar->isVisible())
            mcWidgetVolumeBar->hide();
        mWidgetButtons->setEnabled(bEnable);
        mcTblWidgetMediaList->setEnabled(bEnable);
        mcHoriSliderSeekBar->setEnabled(bEnable);
    }
    // Runs whatever the play state is: after the panel is enabled, a start needs at least one new
    // report to be confirmed.
    if (bEnable)
        mnProgressReports = 0;
}

// Confirms a start as the double-click check does, but leaves selection mode off and keeps the
// pending files.
void CMultimediaWindow::onSlotMediaIsPlaying()
{
    if (mnProgressReports < 1)
        return;
    mbSelectionMode = false;
    CMedia::SetPlayState(1);
    if (CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr)
        pMaster->mpData->mbMediaPlaying = true;
    enableControls();
}

// ------------------------------------------------------------ adding and deleting

void CMultimediaWindow::OnSlotAddMedia()
{
    const QStringList lstFiles = QFileDialog::getOpenFileNames(
        this, tr("Select files to open"), QString(),
        QStringLiteral("All Files(*.mpeg *.mpg *.avi *.wmv *.mov *.flv *.divx  *.rmv *.mp4 *.m4v *.vob *.rm *.wma "
                       "*.mkv *.prs *.rmvb);;Video Files(*.mpeg *.mpg *.avi *.wmv *.mov *.flv *.divx *.mp4 *.m4v "
                       "*.vob *.rmv *.mkv *.prs *.rmvb);;Audio Files(*.rm *.wma)"));
    // A cancelled dialog gives an empty list, which is not passed on.
    if (!lstFiles.isEmpty())
        mpMedia->SetMediaData(lstFiles);
}

// Works on the ticked files, not on the highlighted rows. The list is cleared after the call so
// that deleted paths cannot be played or deleted again.
void CMultimediaWindow::OnSlotDeleteMedia()
{
    if (mlstPendingFiles.isEmpty())
        return;
    mpMedia->DeleteMedia(mlstPendingFiles);
    mlstPendingFiles.clear();
}

// Replaces the user's own ticks with the received files. They become pending before the list is
// stored, so rows built from then on come out ticked and SelectedMedia() can find them; playback
// starts if at least one did.
void CMultimediaWindow::onMainWindowFileRecived(const QStringList &lstFiles)
{
    mlstPendingFiles = lstFiles;
    mpMedia->SetMediaData(lstFiles);
    if (!SelectedMedia().isEmpty())
        OnSlotPlayMedia();
}

// ------------------------------------------------------------ events

bool CMultimediaWindow::event(QEvent *pEvent)
{
    // A press on the panel itself closes the volume pop-up; presses that a child widget accepts do
    // not come through here.
    if (pEvent->type() == QEvent::MouseButtonPress && mcWidgetVolumeBar->isVisible())
        mcWidgetVolumeBar->hide();
    QWidget::event(pEvent);
    return true;
}

void CMultimediaWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    QWidget::mouseMoveEvent(pEvent);
}

void CMultimediaWindow::dragEnterEvent(QDragEnterEvent *pEvent)
{
    // Any drag is accepted, because Qt delivers no drop to a widget that refused the drag. What it
    // carries is sorted out in dropEvent().
    pEvent->acceptProposedAction();
}

// Keeps the local files among the dropped URLs. A drop holding nothing but web links is still
// accepted, yet adds nothing; a drop without URLs is left unaccepted.
void CMultimediaWindow::dropEvent(QDropEvent *pEvent)
{
    QStringList lstPaths;
    const QList<QUrl> lstUrls = DroppedUrls(pEvent, QStringLiteral("CMWDE"));
    if (lstUrls.isEmpty())
        return;
    for (const QUrl &oUrl : lstUrls)
        if (oUrl.isLocalFile())
            lstPaths << oUrl.toLocalFile();
    if (!lstPaths.isEmpty())
        mpMedia->SetMediaData(lstPaths);
    pEvent->acceptProposedAction();
}
