#ifndef CADVANCEICONSET_H
#define CADVANCEICONSET_H

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include "ui_CAdvanceIconSet.h"

class QPushButton;

// The "Set Application Names and Icons" window of the Third Party Apps page:
// one row per application (icon, editable name, "Click Here" to pick another
// icon, hidden absolute path). A rename confirmed after a double-click
// rewrites the whole list file from the rows; a picked image replaces the
// application's icon file. Row i belongs to entry i of the page.
class CAdvanceIconSet : public QWidget, public Ui::CAdvanceIconSet
{
    Q_OBJECT
public:
    enum Column { IconColumn = 0, NameColumn = 1, ChangeIconColumn = 2, PathColumn = 3 };

    explicit CAdvanceIconSet(QWidget *pParent = nullptr);
    ~CAdvanceIconSet() override;

    void addApp(const QString &strPath, const QString &strName);
    // Takes row k out of the table and out of the button list.
    void removeApp(int nRow);
    static bool CheckImgExist(const QString &strFile);
    void WriteThirdPartAppToFile(const QString &strFolder, const QString &strText);

    QString configPath() const;

    QList<QPushButton *> vBtnChangeIconList;

public slots:
    void slotCellDoubleClicked(int nRow, int nColumn);
    void slotCellChanged(int nRow, int nColumn);
    void slotBtnClicked();

private:
    QIcon mcWorkingIcon;
    QPushButton *mpWorkingBtn = nullptr;
    QString mstrWorkingImage;
    QString strFileData;
    int nWriteMode = 0;
    int nNameEdit = 0;
};

#endif
