#ifndef CCONFIGURATION_H
#define CCONFIGURATION_H

#include <QDir>
#include <QString>
#include <QWidget>

#include "ui_cConfiguration.h"

class CMainWindow;
class CStyleLoad;

// The Configurations page: each switch creates ("1" and a line feed) or
// removes one flag file in the unit's config folder, which the other
// programs of the unit test for existence. Beside them: the log folder
// switch, the picture-in-picture reset and the collaboration data folder.
class cConfiguration : public QWidget, public Ui::cConfiguration
{
    Q_OBJECT
public:
    cConfiguration(CMainWindow *owner, QWidget *parent = nullptr);
    ~cConfiguration() override;

    void CheckAndSetOptns();
    void init();
    void SetFileNameToString();
    void SetMsgToString();
    void readOpenDirClick(const QString &strFilePath);
    void CreateFile(const QString &strFileName);
    void DeleteFile(const QString &strFileName);

    // The flag file of a switch, by the switch's object name; "" for others.
    QString FlagFileOf(const QString &strBoxName) const;
    // <application folder>/config/ShareDirPath.txt
    static QString ShareDirFile();

    QString mstrConfigPath;
    CMainWindow *mpMainWindow = nullptr;
    CStyleLoad *mpStyleLoad = nullptr;
    QDir mDirLog;
    QDir mDirData;
    QString mstrPIPFile;
    QString mstrLogFile;
    QString mstrMediaFile;
    QString mstrQuickFile;
    QString mstrPIPSettingFile;
    QString mstrEnergySaverFile;
    QString mstrNoPIPFile;
    QString mstrPresentationModeFile;
    QString mstrMsgPrefsUpdated;

public slots:
    void slotCreateLogFolder(bool bOn);
    void SlotOnChkBoxStateChange(int nState);
    void SlotResetPIP();
    void SlotOpenDirClicked();
};

#endif
