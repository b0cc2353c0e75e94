#ifndef CTHIRDPARTYAPP_SETTINGS_H
#define CTHIRDPARTYAPP_SETTINGS_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui_CThirdPartyApp.h"

class CAdvanceIconSet;
class QPushButton;

// The "Third Party Apps" page: the outside applications the room unit offers
// as launcher buttons, one icon button per entry in a grid of eight columns,
// each with an "X" that removes it.
//
// The list file config/thirdpartyApps.txt (read by the unit's own client
// too) is UTF-8 without a byte-order mark, one line per application in
// display order, every line ending in LF:
//     path "|" name
// Nothing is escaped; a reader takes the path before the first "|" and the
// name up to the next "|" or the end. Blank lines are skipped; a line
// without "|" is a path whose name is its complete base name. The icon of an
// entry is the PNG file <config>/<file name of path>.png beside the list;
// entries whose paths share a file name share one icon file.
//
// Entry i is position i of every list below, cell i of the grid (row i / 8,
// column i % 8) and row i of the names and icons window.
class CThirdPartyApp : public QWidget, public Ui::CThirdPartyApp
{
    Q_OBJECT
public:
    explicit CThirdPartyApp(QWidget *pParent = nullptr);
    ~CThirdPartyApp() override;

    void ReadThirdPartAppFromFile(const QString &strFolder);
    void SetThirdPartyAppBtnsFromFile(const QStringList &lstLines, const QString &strFolder);
    void createControl(const QString &strPath, const QString &strName);
    void setButtons(QWidget *pCell);
    void WriteThirdPartAppToFile(const QString &strFolder, const QString &strText);
    void setBtnsAfterRemove();
    void imageRemove(const QString &strFile);

    // <config>/<file name of the path>.png
    static QString IconFileFor(const QString &strConfigPath, const QString &strAppPath);
    CAdvanceIconSet *AdvanceIconSet() const { return pAdvanceIconSet; }

    QList<QPushButton *> vBtnAppList;
    QList<QPushButton *> vBtnRemoveList;
    QList<QWidget *> vCellWidgetList;
    QStringList vStrAppList;
    QString strConfigPath;

public slots:
    void slotBtnAddApp();
    void slotInstallApp();
    void slotAdvance();
    void slotbtnControlClick();
    void slotbtnControlRemoveClick();

private:
    QString mstrWorkingPath;
    CAdvanceIconSet *pAdvanceIconSet;
    QPushButton *mpWorkingAppBtn = nullptr;
    QPushButton *mpWorkingRemoveBtn = nullptr;
    int nWriteMode = 0;
    int nIconFromExe = 0;
    QWidget *mpWorkingCell = nullptr;
    int nNextColumn = 1;
    bool mbRebuilding = false;
};

#endif
