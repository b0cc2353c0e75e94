#ifndef CVOLUMESETTING_H
#define CVOLUMESETTING_H

#include <QMap>
#include <QString>
#include <QWidget>

#include "ui_CVolumeSetting.h"

class cSysCtrl;
class CStyleLoad;

// The "Volume Control" window: chooses the unit's audio output, "HDMI" or
// "Analog Output". Apply writes config/audio/audiocard.txt (the card name)
// and config/audio/audioCmd.txt ("output:hdmi-stereo" or
// "output:analog-stereo"), both without a line end, runs the unit's output
// script for the choice (hdmi.sh or analog.sh in config/audio, waited for,
// result not examined) and asks for a reboot. The volume slider is never
// shown: this window sets no level.
class CVolumeSetting : public QWidget, public Ui::CVolumeSetting
{
    Q_OBJECT
public:
    CVolumeSetting(cSysCtrl *pOwner, QWidget *pParent = nullptr);
    ~CVolumeSetting() override;

    void init();
    void ReadAudioDeviceFile(const QString &strUnused);
    void FillAudioDeviceList();
    void OutputAudioFile();

    static QString AudioFolder();

public slots:
    void SlotOnApplyBtn();

protected:
    void closeEvent(QCloseEvent *pEvent) override;

private:
    CStyleLoad *mpStyleLoad;
    QMap<QString, QString> mmapDevices;
    QString mstrCurrentCard;
    cSysCtrl *mpOwner;
};

#endif
