/*
 * Keeps a table with one row per application and stores two kinds of change, a new name and a new
 * icon. Adding a row also appends its button to a list, so that a button's index is its row and
 * the click handler can find it. A rename takes two signals: a double-click on a name cell sets a
 * flag, and the next change of a name cell rewrites the list file from the table. An icon goes to
 * a PNG file in the config folder instead, named after the application's file.
 */
#include "CAdvanceIconSet.h"

#include "CUnitConfig.h"

#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCodec>
#include <QTextStream>

CAdvanceIconSet::CAdvanceIconSet(QWidget *pParent)
    : QWidget(pParent)
{
    setupUi(this);
    setFixedSize(550, 400);
    connect(tableWidget, &QTableWidget::cellDoubleClicked, this, &CAdvanceIconSet::slotCellDoubleClicked);
    // cellChanged is emitted for items set by code as well as by the user, so the methods that set
    // items block the table's signals first.
    connect(tableWidget, &QTableWidget::cellChanged, this, &CAdvanceIconSet::slotCellChanged);
}

CAdvanceIconSet::~CAdvanceIconSet() = default;

QString CAdvanceIconSet::configPath() const
{
    return CUnitConfig::configPath();
}

bool CAdvanceIconSet::CheckImgExist(const QString &strFile)
{
    return QFile::exists(strFile);
}

void CAdvanceIconSet::addApp(const QString &strPath, const QString &strName)
{
    // The extension stays in the icon's name: /opt/demo/viewer.sh gives viewer.sh.png.
    // slotBtnClicked() builds the same name when it saves, so the two must change together.
    const QString strIcon = configPath() + QLatin1Char('/') + QFileInfo(strPath).fileName() + QStringLiteral(".png");
    mcWorkingIcon = CheckImgExist(strIcon) ? QIcon(strIcon) : QFileIconProvider().icon(QFileInfo(strPath));

    // Cells filled here are not a rename.
    const QSignalBlocker oBlock(tableWidget);
    const int nRow = tableWidget->rowCount();
    tableWidget->insertRow(nRow);
    auto *pIconItem = new QTableWidgetItem;
    pIconItem->setData(Qt::DecorationRole, mcWorkingIcon);
    tableWidget->setItem(nRow, IconColumn, pIconItem);
    tableWidget->setItem(nRow, NameColumn, new QTableWidgetItem(strName));
    tableWidget->setItem(nRow, ChangeIconColumn, new QTableWidgetItem);
    mpWorkingBtn = new QPushButton(tr("Click Here"));
    tableWidget->setCellWidget(nRow, ChangeIconColumn, mpWorkingBtn);
    tableWidget->setItem(nRow, PathColumn, new QTableWidgetItem(QFileInfo(strPath).absoluteFilePath()));

    tableWidget->setIconSize(QSize(64, 50));
    tableWidget->setRowHeight(nRow, 50);
    tableWidget->setColumnWidth(IconColumn, 100);
    tableWidget->setColumnWidth(NameColumn, 200);
    tableWidget->setColumnWidth(ChangeIconColumn, 150);
    tableWidget->setColumnHidden(PathColumn, true);
    tableWidget->setFixedWidth(550);

    vBtnChangeIconList.append(mpWorkingBtn);
    connect(mpWorkingBtn, &QPushButton::clicked, this, &CAdvanceIconSet::slotBtnClicked);
}

void CAdvanceIconSet::removeApp(int nRow)
{
    if (nRow < 0 || nRow >= tableWidget->rowCount())
        return;
    const QSignalBlocker oBlock(tableWidget);
    tableWidget->removeRow(nRow);
    // The button list must shrink with the table: after row 1 of 3 goes, the old row 2 is row 1 in
    // both.
    if (nRow < vBtnChangeIconList.size())
        vBtnChangeIconList.removeAt(nRow);
}

void CAdvanceIconSet::slotCellDoubleClicked(int, int nColumn)
{
    if (nColumn == NameColumn)
        nNameEdit = 1;
}

void CAdvanceIconSet::slotCellChanged(int, int nColumn)
{
    if (nColumn != NameColumn || nNameEdit != 1)
        return;
    // The flag is used up here, so a further change needs another double-click before it is saved.
    nNameEdit = 0;
    strFileData.clear();
    for (int nRow = 0; nRow < tableWidget->rowCount(); ++nRow) {
        const QTableWidgetItem *pPath = tableWidget->item(nRow, PathColumn);
        const QTableWidgetItem *pName = tableWidget->item(nRow, NameColumn);
        if (!pPath || !pName)
            continue;
        strFileData += pPath->text() + QLatin1Char('|') + pName->text() + QLatin1Char('\n');
    }
    // Mode 1 makes the write replace the file, because the text holds the whole table; with mode 0
    // it would be appended to the old list.
    nWriteMode = 1;
    WriteThirdPartAppToFile(configPath(), strFileData);
    nWriteMode = 0;
}

void CAdvanceIconSet::WriteThirdPartAppToFile(const QString &strFolder, const QString &strText)
{
    // An empty text returns before the file is opened, so a table without rows leaves the old list
    // as it is.
    if (strText.isEmpty())
        return;
    QFile oFile(strFolder + QStringLiteral("/thirdpartyApps.txt"));
    const QIODevice::OpenMode eMode = nWriteMode == 1 ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                                      : (QIODevice::WriteOnly | QIODevice::Append);
    if (!oFile.open(eMode | QIODevice::Text))
        return;
    QTextStream oStream(&oFile);
    oStream.setCodec("UTF-8");
    oStream.setGenerateByteOrderMark(false);
    oStream << strText;
}

void CAdvanceIconSet::slotBtnClicked()
{
    // A sender that is no button casts to null, which is not in the list, so the index is -1 and
    // nothing happens.
    const int nRow = vBtnChangeIconList.indexOf(qobject_cast<QPushButton *>(sender()));
    if (nRow < 0 || !tableWidget->item(nRow, PathColumn))
        return;
    const QString strTarget = configPath() + QLatin1Char('/')
        + QFileInfo(tableWidget->item(nRow, PathColumn)->text()).fileName() + QStringLiteral(".png");
    mstrWorkingImage = QFileDialog::getOpenFileName(this, tr("Open Image"), QString(), tr("png Images (*.png )"));
    if (mstrWorkingImage.isEmpty())
        return;
    const QImage oImage(mstrWorkingImage);
    // A file that is no image saves nothing: the old icon file stays.
    if (!oImage.isNull())
        oImage.save(strTarget, "PNG");
    const QSignalBlocker oBlock(tableWidget);
    auto *pItem = new QTableWidgetItem;
    pItem->setData(Qt::DecorationRole, QPixmap::fromImage(oImage));
    tableWidget->setItem(nRow, IconColumn, pItem);
}
