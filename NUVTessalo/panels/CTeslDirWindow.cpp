// The shared-folder browser: places, folder listing, row details, geometry,
// and the file actions of its Open, Share and Delete cells and of "Clean
// Directory".
//
// Columns: 0 name, 1 modified, 2 type, 3 size, 4 Open, 5 Share, 6 Delete,
// 7 (hidden) the entry's path, the key of every action.
// Shared copies are named "COPY_" + ddMMyyyyhhmmss + "." + suffix and are
// never listed.
#include "CTeslDirWindow.h"

#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CUnitConfig.h"
#include "PanelSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>

#include <QXmppUtils.h>

namespace {

// Must stay the last of the eight columns created in setupForm. Hiding the column does not remove
// its items, so the path can still be read through item(nRow, knPathColumn).
const int knPathColumn = 7;

// Clears just the editable flag, so the item stays enabled and selectable and its clicks are still
// reported. The caller owns the result until setItem hands it to the table.
QTableWidgetItem *fixedItem(const QString &strText)
{
    QTableWidgetItem *pItem = new QTableWidgetItem(strText);
    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
    return pItem;
}

} // namespace

// Always a top-level window, because the parent argument is ignored. The order matters: setupForm
// creates the widgets that the later calls dereference, pmMainWindow must be set before the places
// and the table are filled, and show() comes last. With no main window the browser still opens,
// with no places and an empty table.
CTeslDirWindow::CTeslDirWindow(CMainWindow *pMainWindow, int nMode, QWidget *)
    : QWidget(nullptr)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDWS"), QStringLiteral("C"));
    setupForm();
    setWindowTitle(tr("CLOUD"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    // Flag 0 also sizes and places the window itself. This needs the child widgets but not
    // pmMainWindow, which is assigned just after.
    SetInitalGemetry(0);
    pmMainWindow = pMainWindow;
    // Replaces the plain blue style from setupForm, which remains as the fallback when there is no
    // main window.
    if (pmMainWindow)
        mbtnDelete->setStyleSheet(pmMainWindow->StyleLoader().LoadPushBtnCss());
    mtblWidgetData->hideColumn(knPathColumn);
    connect(mlistWidgetDir, &QListWidget::itemClicked, this, &CTeslDirWindow::on_listWidget_itemClicked);
    connect(mtblWidgetData, &QTableWidget::itemDoubleClicked, this, &CTeslDirWindow::on_tableWidget_itemDoubleClicked);
    connect(mtblWidgetData, &QTableWidget::itemClicked, this, &CTeslDirWindow::on_tableWidget_itemClicked);
    // Columns 4 to 6 hold cell widgets and no items, so a click there raises cellClicked but not
    // itemClicked. Both connections are therefore needed: itemClicked for the row details,
    // cellClicked for the action cells.
    connect(mtblWidgetData, &QTableWidget::cellClicked, this, &CTeslDirWindow::OnSlotcellClicked);
    connect(mbtnDelete, &QPushButton::clicked, this, &CTeslDirWindow::on_pushButtonDelete_clicked);
    if (pmMainWindow)
        connect(pmMainWindow, &CMainWindow::NUVAppClosed, this, &CTeslDirWindow::CloseWindow);
    // The mode has to be stored before FillTableWidget runs, because the listing reads mnTypeShare
    // to decide whether to filter by image extension.
    SetTypeShare(nMode);
    if (nMode == 2)
        setForWhiteBoard();
    FillListWidget(0, QString());
    const CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    FillTableWidget(pMaster ? pMaster->mpData->mstrSharePath : QString());
    // The browser starts without a recipient, so a caller that wants one sets it after
    // construction.
    SetJidForFilTrnsfer(QString());
    // This is just a highlight: setSelected does not emit itemClicked, so the table keeps the
    // share folder listed above.
    if (mlistWidgetDir->count() > 0)
        mlistWidgetDir->item(0)->setSelected(true);
    if (pMaster && pMaster->mpData->GetOsType() == 1)
        mtblWidgetData->hideColumn(4);
    // Showing the window delivers the resize event held back so far, so resizeEvent lays out the
    // children once more at the final size.
    show();
    CNUVFunc::WriteLog(QStringLiteral("CCDWE"), QStringLiteral("C"));
}

CTeslDirWindow::~CTeslDirWindow()
{
    CNUVFunc::WriteLog(QStringLiteral("CCDWS"), QStringLiteral("D"));
    CNUVFunc::WriteLog(QStringLiteral("CCDWE"), QStringLiteral("D"));
}

// Creates the widgets as children of the window, so Qt deletes them with it. There is no layout
// object; positions come from SetInitalGemetry.
void CTeslDirWindow::setupForm()
{
    setObjectName(QStringLiteral("TeslDirWindow"));
    // Can run before the child widgets exist because Qt holds back the resize event of a hidden
    // widget until it is shown. On a visible window, resizeEvent would lay out widgets that are
    // not there yet.
    resize(1280, 720);
    setMinimumSize(800, 600);
    setMaximumSize(1280, 720);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(QStringLiteral("Tessalo"));

    mlistWidgetDir = new QListWidget(this);
    mlistWidgetDir->setObjectName(QStringLiteral("mlistWidgetDir"));
    mlistWidgetDir->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mlistWidgetDir->setFlow(QListView::TopToBottom);
    mlistWidgetDir->setLayoutMode(QListView::Batched);
    mlistWidgetDir->setSpacing(0);
    mlistWidgetDir->setViewMode(QListView::ListMode);
    mlistWidgetDir->setUniformItemSizes(false);
    mlistWidgetDir->setSelectionRectVisible(false);

    mtblWidgetData = new QTableWidget(this);
    mtblWidgetData->setObjectName(QStringLiteral("mtblWidgetData"));
    mtblWidgetData->setColumnCount(8);
    // QT_TR_NOOP only marks the texts for translation. The lookup happens in the loop below
    // through tr(), so the headers follow the language active when the window is built.
    static const char *const s_aHeaders[] = {QT_TR_NOOP("Name"),  QT_TR_NOOP("Modified Date"), QT_TR_NOOP("Type"),
                                             QT_TR_NOOP("Size"),  QT_TR_NOOP("Open"),          QT_TR_NOOP("Share"),
                                             QT_TR_NOOP("Delete")};
    for (int i = 0; i < 7; ++i) {
        QTableWidgetItem *pHeader = new QTableWidgetItem(tr(s_aHeaders[i]));
        if (i > 0)
            pHeader->setTextAlignment(Qt::AlignCenter);
        mtblWidgetData->setHorizontalHeaderItem(i, pHeader);
    }
    mtblWidgetData->setHorizontalHeaderItem(7, new QTableWidgetItem(QString()));
    mtblWidgetData->horizontalHeader()->setDefaultSectionSize(100);
    mtblWidgetData->horizontalHeader()->setHighlightSections(false);
    mtblWidgetData->verticalHeader()->hide();
    mtblWidgetData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mtblWidgetData->setSelectionBehavior(QAbstractItemView::SelectRows);
    mtblWidgetData->setTextElideMode(Qt::ElideMiddle);
    mtblWidgetData->setShowGrid(false);
    // Sorting has to stay off while FillTableWidget writes a row cell by cell. With it on, a row
    // could move after its first setItem and the remaining cells would land in another row.
    mtblWidgetData->setSortingEnabled(false);
    mtblWidgetData->setCornerButtonEnabled(true);
    mtblWidgetData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mtblWidgetData->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    mtblWidgetData->setMaximumWidth(1090);

    mtextEditStatus = new QTextEdit(this);
    mtextEditStatus->setObjectName(QStringLiteral("mtextEditStatus"));
    mlbllconSelectItem = new QLabel(this);
    mlbllconSelectItem->setObjectName(QStringLiteral("mlbllconSelectItem"));
    mbtnDelete = new QPushButton(this);
    mbtnDelete->setObjectName(QStringLiteral("mbtnDelete"));
    mbtnDelete->setText(tr("Clean Directory"));
    mbtnDelete->setFont(QFont(QStringLiteral("Verdana")));
    mbtnDelete->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(62, 146, 206);"));
}

// ------------------------------------------------------------ mode and recipient

void CTeslDirWindow::SetTypeShare(int nMode)
{
    // Changing the mode does not refresh the table; it takes effect at the next FillTableWidget.
    CNUVFunc::WriteLog(QStringLiteral("CCDWSTSS"), QString::number(nMode));
    mnTypeShare = nMode;
    CNUVFunc::WriteLog(QStringLiteral("CCDWSTSE"), QString::number(nMode));
}

int CTeslDirWindow::GetTypeShare() const
{
    CNUVFunc::WriteLog(QStringLiteral("CCDGTSS"), QString::number(mnTypeShare));
    return mnTypeShare;
}

void CTeslDirWindow::SetJidForFilTrnsfer(const QString &strJid)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDSJFTS"), QStringLiteral("SFFFT"));
    mstrJidForFilTrnsfer = strJid;
    CNUVFunc::WriteLog(QStringLiteral("CCDSJFTE"), QStringLiteral("SFFFT"));
}

QString CTeslDirWindow::GetJidForFilTrnsFer() const
{
    CNUVFunc::WriteLog(QStringLiteral("CCDGFTS"), QStringLiteral("JDDT"));
    return mstrJidForFilTrnsfer;
}

// ------------------------------------------------------------ places

QListWidgetItem *CTeslDirWindow::itemToReturn(const QIcon &oIcon, const QString &strLabel)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDIRS"), QStringLiteral("ITR"));
    // Passing the list as parent appends the item and gives the list ownership, which is why
    // FillListWidget can ignore the returned pointer.
    return new QListWidgetItem(oIcon, strLabel, mlistWidgetDir);
}

// Both arguments leave the result unchanged; the path is merely logged. Entries are appended
// without clearing the list, so a second call would show the places twice.
void CTeslDirWindow::FillListWidget(int, const QString &strPath)
{
    CNUVFunc::WriteLog(QStringLiteral("CCFLWS"), strPath);
    const CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    if (pMaster) {
        const CNUVData *pData = pMaster->mpData.data();
        QFileIconProvider oIcons;
        for (const QString &strPlace : pData->mlstSharePaths) {
            // The label is also the key that placeFolder turns back into a folder, so a new label
            // needs a matching case there. A place that matches none of the four known folders is
            // labelled with its own path.
            QString strLabel = strPlace;
            if (strPlace == pData->mstrSharePath)
                strLabel = tr("Cloud");
            else if (strPlace == pData->mstrDocumentsPath)
                strLabel = tr("Documents");
            else if (strPlace == pData->mstrPicturesPath)
                strLabel = tr("Pictures");
            else if (strPlace == pData->mstrMoviesPath)
                strLabel = tr("Videos");
            itemToReturn(oIcons.icon(QFileInfo(strPlace)), strLabel);
        }
    }
    CNUVFunc::WriteLog(QStringLiteral("CCFLWE"), QStringLiteral("FLW"));
}

// Reverses the labels given by FillListWidget: "Documents" yields mstrDocumentsPath, while a label
// such as "D:/Data" matches nothing and is returned as the path it already is. The comparison uses
// translated text, so the language must be the same as when the list was filled.
QString CTeslDirWindow::placeFolder(const QString &strLabel) const
{
    const CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    if (!pMaster)
        return strLabel;
    const CNUVData *pData = pMaster->mpData.data();
    if (strLabel == tr("Cloud"))
        return pData->mstrSharePath;
    if (strLabel == tr("Documents"))
        return pData->mstrDocumentsPath;
    if (strLabel == tr("Pictures"))
        return pData->mstrPicturesPath;
    if (strLabel == tr("Videos"))
        return pData->mstrMoviesPath;
    return strLabel;
}

void CTeslDirWindow::on_listWidget_itemClicked(QListWidgetItem *pItem)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDLWICS"), QStringLiteral("OLIC"));
    if (pItem)
        FillTableWidget(placeFolder(pItem->text()));
    CNUVFunc::WriteLog(QStringLiteral("CCDLWICE"), QStringLiteral("OLIC"));
}

// ------------------------------------------------------------ listing

QLabel *CTeslDirWindow::SetCellWidget(const QString &strPath, int nSize)
{
    // Created without a parent; setCellWidget passes it to the table, which deletes it when the
    // row goes. If the image does not load, the label simply stays blank.
    QLabel *pLabel = new QLabel;
    const QPixmap cImage(strPath);
    if (!cImage.isNull())
        pLabel->setPixmap(cImage.scaled(nSize, nSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pLabel->setAlignment(Qt::AlignCenter);
    // The scaled pixmap does not carry its source, so the path is kept on the label to tell which
    // icon a cell shows.
    pLabel->setProperty("iconPath", strPath);
    return pLabel;
}

// Rebuilds the table for one folder. A refused folder returns before anything is touched, so the
// rows and mstrCurrentDir still describe the previous listing.
void CTeslDirWindow::FillTableWidget(const QString &strPath)
{
    const CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    // A participant's browser never lists a drive's root or the user's home
    // folder itself; the table stays as it was.
    if (pMaster && !pMaster->mbGateway
        && (strPath == QLatin1String("C:/") || strPath == QDir::homePath()))
        return;
    CNUVFunc::WriteLog(QStringLiteral("CCDFTWS"), QStringLiteral("FTW"));
    // The room unit's web server folder is never shown (nor cleaned).
    if ((!pMaster || pMaster->mbGateway) && strPath == CUnitConfig::sysPath(QStringLiteral("/var/www"))) {
        CNUVFunc::WriteLog(QStringLiteral("CCDFTWE"), QStringLiteral("FTW"));
        return;
    }
    // Deletes the old rows with their items and cell widgets, so item pointers taken before this
    // call are no longer valid. The headers and the hidden state of columns stay.
    mtblWidgetData->setRowCount(0);
    const int nOs = pMaster ? pMaster->mpData->GetOsType() : 0;
    // The dates are written in the user-interface language.
    const QString strLanguage = pmMainWindow ? pmMainWindow->languageCode() : QStringLiteral("en");
    // An empty path would be the working directory: it lists nothing.
    const QFileInfoList lstEntries = strPath.isEmpty()
        ? QFileInfoList()
        : QDir(strPath).entryInfoList(QDir::AllEntries | QDir::NoDot, QDir::Unsorted);
    CNUVFunc::WriteLog(QStringLiteral("CCDFTWM"), QString::number(lstEntries.size()));
    QFileIconProvider oIcons;
    for (const QFileInfo &oEntry : lstEntries) {
        const QString strName = oEntry.fileName();
        CNUVFunc::WriteLog(QStringLiteral("CCDFTWMFI"), strName);
        // In mode 2 folders always pass, so the user can still navigate, while files need a listed
        // extension. "photo.final.JPG" is tested as "JPG", ignoring case; a name without a dot is
        // tested as a whole.
        if (mnTypeShare == 2 && !oEntry.isDir()) {
            const int nDot = strName.lastIndexOf(QLatin1Char('.'));
            const QString strExtension = nDot < 0 ? strName : strName.mid(nDot + 1);
            if (!mlstImgFilter.contains(strExtension, Qt::CaseInsensitive))
                continue;
        }
        // path() is the folder holding the entry, not the entry itself, so a listing of "C:/"
        // skips everything in it and ends up empty.
        if (oEntry.path() == QLatin1String("C:/") || strName.startsWith(QLatin1String("COPY_")))
            continue;
        // Skipped entries must not reach this point, or they would leave blank rows. The row index
        // is taken from the table because it falls behind the loop count once something is
        // skipped.
        const int nRow = mtblWidgetData->rowCount();
        CNUVFunc::WriteLog(QStringLiteral("CCDFTWMFIROW"), QString::number(nRow));
        mtblWidgetData->insertRow(nRow);
        mtblWidgetData->setRowHeight(nRow, 40);
        QTableWidgetItem *pName = fixedItem(strName);
        // The parent entry is listed because the filter drops just the "." entry. It counts as a
        // folder, so it passes the image filter and gets no Share or Delete cell.
        if (strName == QLatin1String(".."))
            pName->setIcon(QIcon(QStringLiteral(":/l/Folder-up-48.png")));
        else
            pName->setIcon(oIcons.icon(oEntry));
        mtblWidgetData->setItem(nRow, 0, pName);
        // Sets the default locale of the whole process, not just of this table; the QLocale() on
        // the next line picks it up.
        QLocale::setDefault(QLocale(strLanguage));
        mtblWidgetData->setItem(nRow, 1, fixedItem(QLocale().toString(oEntry.lastModified(), QLocale::LongFormat)));
        QString strType;
        QString strSize = QStringLiteral(" ");
        if (oEntry.isDir()) {
            strType = tr("Folder");
        } else {
            // "report.tar.gz" gives "GZ" and a name without a dot gives an empty type, unlike the
            // image filter above, which then uses the whole name.
            const int nDot = strName.lastIndexOf(QLatin1Char('.'));
            strType = nDot < 0 ? QString() : strName.mid(nDot + 1).toUpper();
            strSize = CNUVFunc::bytesToString(quint64(oEntry.size()));
        }
        mtblWidgetData->setItem(nRow, 2, fixedItem(strType));
        mtblWidgetData->setItem(nRow, 3, fixedItem(strSize));
        for (int nColumn = 1; nColumn <= 3; ++nColumn)
            mtblWidgetData->item(nRow, nColumn)->setTextAlignment(Qt::AlignCenter);
        // The cell gets a label in either case, but the icon appears for OS type 0 only, which is
        // also the value used without a master.
        mtblWidgetData->setCellWidget(nRow, 4, SetCellWidget(nOs == 0 ? QStringLiteral(":/l/fopen.png") : QString(), 37));
        // Folders have no widget in columns 5 and 6, so cellWidget() returns null there.
        if (!oEntry.isDir()) {
            mtblWidgetData->setCellWidget(nRow, 5, SetCellWidget(QStringLiteral(":/l/filetransferactive.png"), 37));
            mtblWidgetData->setCellWidget(nRow, 6, SetCellWidget(QStringLiteral(":/l/Delete-Trash-256.png"), 37));
        }
        // Entry "a.pdf" in "/srv/docs" is stored as "/srv/docs/a.pdf", and the parent entry as
        // "/srv/docs/..", which is not resolved here.
        mtblWidgetData->setItem(nRow, knPathColumn, fixedItem(oEntry.path() + QLatin1Char('/') + strName));
    }
    // The details below the table describe a row that no longer exists, so they are emptied with
    // the listing.
    mtextEditStatus->clear();
    mlbllconSelectItem->clear();
    mstrCurrentDir = strPath;
    CNUVFunc::WriteLog(QStringLiteral("CCDFTWE"), QStringLiteral("FTW"));
}

void CTeslDirWindow::on_tableWidget_itemDoubleClicked(QTableWidgetItem *)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDWIDS"), QStringLiteral("OTIDC"));
    CNUVFunc::WriteLog(QStringLiteral("CCDWIDE"), QStringLiteral("OTIDC"));
}

void CTeslDirWindow::on_tableWidget_itemClicked(QTableWidgetItem *pItem)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDWITCS"), QStringLiteral("OTWIC"));
    if (!pItem)
        return;
    const int nRow = pItem->row();
    mnSelectedRow = nRow;
    // Returns empty text for a cell without an item, so the details can be built from a partly
    // filled row.
    auto text = [this, nRow](int nColumn) {
        const QTableWidgetItem *pCell = mtblWidgetData->item(nRow, nColumn);
        return pCell ? pCell->text() : QString();
    };
    if (const QTableWidgetItem *pName = mtblWidgetData->item(nRow, 0))
        mlbllconSelectItem->setPixmap(pName->icon().pixmap(mlbllconSelectItem->width(), mlbllconSelectItem->height(),
                                                           QIcon::Normal, QIcon::Off));
    // setText replaces the previous row's details and append then adds the type and size as a new
    // paragraph, so the two calls cannot be swapped. For a folder the size is a single blank.
    mtextEditStatus->setText(QStringLiteral("\n\t") + text(0) + QStringLiteral("\n\t") + tr("Date Modified")
                             + QStringLiteral(" :") + text(1));
    mtextEditStatus->append(QStringLiteral("\t") + text(2) + QLatin1Char(' ') + text(3));
    CNUVFunc::WriteLog(QStringLiteral("CCDWITCE"), QStringLiteral("OTWIC"));
}

// ------------------------------------------------------------ geometry and closing

void CTeslDirWindow::SetInitalGemetry(int nFlag)
{
    // Flag 0 first sizes the window for the screen, then lays out the children; other values do
    // the layout alone. A 1024x768 screen gives 800x600 at (112, 84), and 1280x1024 gives 1024x720
    // at (128, 152).
    if (nFlag == 0) {
        const QRect cScreen = Screens::geometry();
        const int nW = cScreen.width();
        const int nH = cScreen.height();
        if (nW == 1024 && nH <= 800)
            setGeometry(112, int((nH - 600) / 2.0), 800, 600);
        else if (nW == 1280 && nH <= 1024)
            setGeometry(128, int((nH - 720) / 2.0), 1024, 720);
        else
            setGeometry(int((nW - 1280) / 2.0), int((nH - 800) / 2.0), 1280, 800);
    }
    // The size is read back instead of reusing the requested one, because the limits from
    // setupForm apply: a request for 1280x800 ends as 1280x720.
    const int nWidth = width();
    const int nHeight = height();
    mlistWidgetDir->setGeometry(0, 0, nWidth / 6, nHeight - 100);
    const int nList = mlistWidgetDir->width();
    mtblWidgetData->setGeometry(nList, 0, nWidth - nList, nHeight - 100);
    const int nTable = mtblWidgetData->width();
    // The name column takes two sevenths and the other six share the rest. At window width 1280
    // the list is 213 and the table 1067, so the name gets 304 and the others 127 each; the sum of
    // 1066 still fits, which matters as the horizontal scroll bar is off.
    const int nUnit = nTable / 7;
    mtblWidgetData->setColumnWidth(0, 2 * nUnit);
    for (int nColumn = 1; nColumn <= 6; ++nColumn)
        mtblWidgetData->setColumnWidth(nColumn, (nTable - 2 * nUnit) / 6);
    mtextEditStatus->setGeometry(0, nHeight - 100, nWidth, 100);
    // The icon and the button lie on top of the status text. They are visible because setupForm
    // creates them after it, and later siblings are stacked above earlier ones.
    mlbllconSelectItem->setGeometry(25, nHeight - 80, 80, 50);
    mbtnDelete->setGeometry(nWidth - 150, nHeight - 80, 110, 32);
}

void CTeslDirWindow::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    // Must not pass 0 here: that would set the window geometry from inside its own resize event
    // and undo the new size.
    SetInitalGemetry(1);
}

void CTeslDirWindow::closeEvent(QCloseEvent *pEvent)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDGCES"), QStringLiteral("E"));
    // Clears the main window's pointer before this object is deleted, so it does not dangle. The
    // comparison leaves the pointer alone if it already refers to another browser.
    if (pmMainWindow && pmMainWindow->mpTeslDirWindow == this)
        pmMainWindow->mpTeslDirWindow = nullptr;
    pEvent->accept();
    // A closed browser is never shown again.
    deleteLater();
    // The object is still alive here, since deleteLater leaves the deletion to the event loop.
    CNUVFunc::WriteLog(QStringLiteral("CCDGCEE"), QStringLiteral("E"));
}

// Goes through close() so that closeEvent clears the main window's pointer and schedules the
// deletion. As the window has no parent, the NUVAppClosed connection is what closes it along with
// the application.
void CTeslDirWindow::CloseWindow()
{
    CNUVFunc::WriteLog(QStringLiteral("CCDGCECWS"), QStringLiteral("E"));
    close();
    CNUVFunc::WriteLog(QStringLiteral("CCDGCECWE"), QStringLiteral("E"));
}
