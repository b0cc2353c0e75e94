/*
 * Fills a grid of launcher buttons from a text list and keeps the list, the grid, the icon files
 * and the names and icons window in step as entries come and go. Loading goes from the list file
 * through a line parser into createControl(), which builds one cell and hands it to setButtons()
 * for placement. Adding appends one line and one cell, while removing drops the entry, rebuilds
 * the grid and rewrites the file from the table. Entries are matched by position alone.
 */
#include "CThirdPartyApp.h"

#include "CAdvanceIconSet.h"
#include "CUnitConfig.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTextStream>
#include <QUrl>

CThirdPartyApp::CThirdPartyApp(QWidget *pParent)
    : QWidget(pParent)
{
    setupUi(this);
    nNextColumn = 1;
    nIconFromExe = 0;
    nWriteMode = 0;
    pAdvanceIconSet = new CAdvanceIconSet(nullptr);
    strConfigPath = CUnitConfig::configPath();
    // The load creates cells and table rows at once, so the column counter, the names and icons
    // window and strConfigPath must be set before it runs.
    ReadThirdPartAppFromFile(strConfigPath);
    connect(btnAddApp, &QPushButton::clicked, this, &CThirdPartyApp::slotBtnAddApp);
    connect(btnInstallApp, &QPushButton::clicked, this, &CThirdPartyApp::slotInstallApp);
    connect(btnAdvance, &QPushButton::clicked, this, &CThirdPartyApp::slotAdvance);
}

CThirdPartyApp::~CThirdPartyApp()
{
    // The names and icons window is a top-level window of its own.
    delete pAdvanceIconSet;
}

QString CThirdPartyApp::IconFileFor(const QString &strConfigPath, const QString &strAppPath)
{
    // Keeps the extension inside the icon name: /opt/a/run.exe gives run.exe.png, so run.exe and
    // run.bat get separate icons, while /opt/b/run.exe shares the first one.
    return strConfigPath + QLatin1Char('/') + QFileInfo(strAppPath).fileName() + QStringLiteral(".png");
}

// The path of a list line: the text before its first "|".
static QString pathOfLine(const QString &strLine)
{
    const int nBar = strLine.indexOf(QLatin1Char('|'));
    return nBar < 0 ? strLine : strLine.left(nBar);
}

void CThirdPartyApp::ReadThirdPartAppFromFile(const QString &strFolder)
{
    QStringList lstLines;
    QFile oFile(strFolder + QStringLiteral("/thirdpartyApps.txt"));
    if (oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream oStream(&oFile);
        oStream.setCodec("UTF-8");
        while (!oStream.atEnd()) {
            const QString strLine = oStream.readLine();
            // The trim only tests for blank lines; the line itself is stored untouched. Each
            // stored line later yields exactly one cell, which keeps the positions equal.
            if (!strLine.trimmed().isEmpty())
                lstLines << strLine;
        }
        oFile.close();
    }
    vStrAppList = lstLines;
    SetThirdPartyAppBtnsFromFile(lstLines, strFolder);
}

void CThirdPartyApp::SetThirdPartyAppBtnsFromFile(const QStringList &lstLines, const QString &)
{
    for (const QString &strLine : lstLines) {
        QString strPath;
        QString strName;
        if (!strLine.contains(QLatin1Char('|'))) {
            strPath = strLine;
            strName = QFileInfo(strPath).completeBaseName();
        } else {
            const QStringList lstParts = strLine.split(QLatin1Char('|'));
            strPath = lstParts.value(0);
            strName = lstParts.value(1);
        }
        nIconFromExe = 0;
        createControl(strPath, strName);
        // A rebuild after a removal leaves the table window alone: the
        // removal has already taken the entry's row out.
        if (!mbRebuilding)
            pAdvanceIconSet->addApp(strPath, strName);
    }
}

void CThirdPartyApp::createControl(const QString &strPath, const QString &)
{
    mstrWorkingPath = strPath;
    const QString strIconFile = IconFileFor(strConfigPath, strPath);
    QPixmap oIcon;
    // A newly added program has its icon extracted at 32 by 32 and saved, so that later loads find
    // it. Otherwise that PNG is read, and when it can't be, the button stays without an icon.
    if (nIconFromExe == 1) {
        oIcon = QFileIconProvider().icon(QFileInfo(strPath)).pixmap(32, 32, QIcon::Normal, QIcon::Off);
        oIcon.save(strIconFile, "PNG");
    } else {
        const QImage oImage(strIconFile);
        if (!oImage.isNull()) {
            oImage.save(strIconFile, "PNG");
            oIcon = QPixmap::fromImage(oImage);
        }
    }

    const QString strBase = QFileInfo(strPath).baseName();
    mpWorkingCell = new QWidget;
    mpWorkingCell->setFixedSize(55, 55);
    mpWorkingAppBtn = new QPushButton(mpWorkingCell);
    mpWorkingAppBtn->setGeometry(0, 21, 32, 32);
    mpWorkingAppBtn->setFlat(true);
    mpWorkingAppBtn->setIconSize(QSize(32, 32));
    if (!oIcon.isNull())
        mpWorkingAppBtn->setIcon(QIcon(oIcon));
    mpWorkingAppBtn->setObjectName(strBase);
    mpWorkingRemoveBtn = new QPushButton(QStringLiteral("X"), mpWorkingCell);
    mpWorkingRemoveBtn->setGeometry(33, 0, 20, 20);
    mpWorkingRemoveBtn->setFlat(true);
    mpWorkingRemoveBtn->setObjectName(strBase + QStringLiteral("X"));
    // The three lists grow together, once per call, which is what lets a click handler turn its
    // sender into an entry index.
    vCellWidgetList.append(mpWorkingCell);

    connect(mpWorkingAppBtn, &QPushButton::clicked, this, &CThirdPartyApp::slotbtnControlClick);
    connect(mpWorkingRemoveBtn, &QPushButton::clicked, this, &CThirdPartyApp::slotbtnControlRemoveClick);

    setButtons(mpWorkingCell);
    vBtnAppList.append(mpWorkingAppBtn);
    vBtnRemoveList.append(mpWorkingRemoveBtn);
    nIconFromExe = 0;
}

void CThirdPartyApp::setButtons(QWidget *pCell)
{
    if (tblAppWidget->columnCount() < 8)
        tblAppWidget->setColumnCount(tblAppWidget->columnCount() + 1);
    if (tblAppWidget->rowCount() == 0)
        tblAppWidget->setRowCount(1);
    // nNextColumn is the one-based column of the next cell. For the third cell it is 3, giving
    // column 2. After the eighth it is 9, and 9 % 9 is 0, so the ninth cell opens a new row at
    // column 0.
    const int nColumn = nNextColumn % 9;
    if (nColumn == 0) {
        tblAppWidget->setRowCount(tblAppWidget->rowCount() + 1);
        nNextColumn = 1;
    } else {
        nNextColumn = nColumn;
    }
    const int nLastRow = tblAppWidget->rowCount() - 1;
    tblAppWidget->setColumnWidth(nNextColumn - 1, 60);
    tblAppWidget->setRowHeight(nLastRow, 60);
    tblAppWidget->setCellWidget(nLastRow, nNextColumn - 1, pCell);
    ++nNextColumn;
    tblAppWidget->setShowGrid(false);
}

void CThirdPartyApp::WriteThirdPartAppToFile(const QString &strFolder, const QString &strText)
{
    QFile oFile(strFolder + QStringLiteral("/thirdpartyApps.txt"));
    // Append is the normal mode and adds a single line; setBtnsAfterRemove() switches to
    // truncation for its one call, to replace the whole list.
    const QIODevice::OpenMode eMode = nWriteMode == 1 ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                                      : (QIODevice::WriteOnly | QIODevice::Append);
    qDebug() << "Dta in File :" << strText;
    if (!oFile.open(eMode | QIODevice::Text))
        return;
    QTextStream oStream(&oFile);
    oStream.setCodec("UTF-8");
    oStream.setGenerateByteOrderMark(false);
    oStream << strText;
}

void CThirdPartyApp::slotBtnAddApp()
{
    const QString strPath =
        QFileDialog::getOpenFileName(this, tr("Select Application"), QString(), tr("Exe Files (*.exe )"));
    if (strPath.isEmpty())
        return;
    // baseName() stops at the first dot, so picking /opt/my.tool.exe writes the name my. A line
    // without a name would give my.tool on loading, as that path uses completeBaseName().
    const QString strBase = QFileInfo(strPath).baseName();
    const QString strLine = strPath + QLatin1Char('|') + strBase + QLatin1Char('\n');
    WriteThirdPartAppToFile(strConfigPath, strLine);
    nIconFromExe = 1;
    createControl(strPath, strBase);
    pAdvanceIconSet->addApp(strPath, strBase);
    // This text carries a line feed, unlike lines read from the file. Path lookups stop at the bar
    // and a rebuild doesn't use the name, so neither is affected.
    vStrAppList.append(strLine);
}

void CThirdPartyApp::slotInstallApp()
{
    // Shown and styled, but the product has no installer behind it.
}

void CThirdPartyApp::slotAdvance()
{
    pAdvanceIconSet->show();
}

void CThirdPartyApp::slotbtnControlClick()
{
    // A sender that is not in the list gives -1. The path comes from the table row at the moment
    // of the click, not from vStrAppList.
    const int nIndex = vBtnAppList.indexOf(qobject_cast<QPushButton *>(sender()));
    QTableWidget *pTable = pAdvanceIconSet->tableWidget;
    if (nIndex < 0 || nIndex >= pTable->rowCount() || !pTable->item(nIndex, CAdvanceIconSet::PathColumn))
        return;
    const QString strPath = pTable->item(nIndex, CAdvanceIconSet::PathColumn)->text();
    QDesktopServices::openUrl(QUrl::fromEncoded(QUrl::toPercentEncoding(strPath)));
}

void CThirdPartyApp::slotbtnControlRemoveClick()
{
    const int nIndex = vBtnRemoveList.indexOf(qobject_cast<QPushButton *>(sender()));
    if (nIndex < 0 || nIndex >= vStrAppList.size())
        return;
    vBtnAppList.at(nIndex)->close();
    vBtnRemoveList.at(nIndex)->close();
    // The table row has to go before setBtnsAfterRemove() runs, because that method writes the
    // file from the rows that are left.
    pAdvanceIconSet->removeApp(nIndex);
    vBtnAppList.removeAt(nIndex);
    vBtnRemoveList.removeAt(nIndex);

    const QString strRemovedPath = pathOfLine(vStrAppList.at(nIndex));
    qDebug() << "vStrAppList nBtnIndex:" << vStrAppList.at(nIndex);
    qDebug() << "strImg" << strRemovedPath;
    vStrAppList.removeAt(nIndex);

    const QString strFileName = QFileInfo(strRemovedPath).fileName();
    bool bIconInUse = false;
    for (int i = 0; i < vStrAppList.size(); ++i) {
        qDebug() << "vStrAppList at index:" << i << vStrAppList.at(i);
        // Compares file names, not full paths, because the icon is named by file name alone. With
        // /a/run.exe removed and /b/run.exe still listed, run.exe.png is kept.
        if (QFileInfo(pathOfLine(vStrAppList.at(i))).fileName() == strFileName)
            bIconInUse = true;
    }

    // Rebuild the grid from the remaining lines; the old cells go with it.
    vCellWidgetList.clear();
    vBtnAppList.clear();
    vBtnRemoveList.clear();
    tblAppWidget->clear();
    tblAppWidget->setRowCount(0);
    tblAppWidget->setColumnCount(0);
    nNextColumn = 1;
    // The view releases its cell widgets with deleteLater, so the clicked
    // "X" (our sender) outlives this call.
    mbRebuilding = true;
    SetThirdPartyAppBtnsFromFile(vStrAppList, strConfigPath);
    mbRebuilding = false;

    setBtnsAfterRemove();
    if (!bIconInUse) {
        const QString strIcon = IconFileFor(strConfigPath, strRemovedPath);
        qDebug() << "Remove image name" << strIcon;
        imageRemove(strIcon);
    }
}

void CThirdPartyApp::setBtnsAfterRemove()
{
    QString strText;
    QTableWidget *pTable = pAdvanceIconSet->tableWidget;
    // Names are saved as the table shows them, and a missing item gives an empty field. The loop
    // stops at the shorter of button list and table.
    for (int i = 0; i < vBtnAppList.size() && i < pTable->rowCount(); ++i) {
        const QTableWidgetItem *pPath = pTable->item(i, CAdvanceIconSet::PathColumn);
        const QTableWidgetItem *pName = pTable->item(i, CAdvanceIconSet::NameColumn);
        strText += (pPath ? pPath->text() : QString()) + QLatin1Char('|') + (pName ? pName->text() : QString())
            + QLatin1Char('\n');
    }
    nWriteMode = 1;
    WriteThirdPartAppToFile(strConfigPath, strText);
    // The mode goes back to 0 at once, or the next added application would overwrite the list with
    // its single line.
    nWriteMode = 0;
}

void CThirdPartyApp::imageRemove(const QString &strFile)
{
    QFile::remove(strFile);
}
