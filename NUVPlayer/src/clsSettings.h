#ifndef CLSSETTINGS_H
#define CLSSETTINGS_H

#include <QString>
#include <QStringList>

// Volume of the room unit (through amixer) and the remote pointer client
// (a Synergy client copied once per user into the config folder's "mouse"
// folder and started towards the presenter's machine).
//
// The outside programs are settings of unit.ini [programs]: "amixer"
// (default /usr/bin/amixer) and "synergyc" (default /usr/bin/synergyc).
// They are always started with an argument list, never through a shell.
class clsSettings
{
public:
    clsSettings();
    ~clsSettings();

    // The level last stored in audiolevel.txt ("75" or "75%"); 0 when the
    // file is missing, unreadable or holds no whole number.
    float getVolume();
    // Clamps the level to 0..100, runs amixer on the card of audiocard.txt
    // (when that file exists) and stores the level in audiolevel.txt (when
    // that file exists). Returns false when the level is no finite number,
    // in which case nothing happens.
    bool setVolume(float level);

    // mode 1 starts the user's pointer client towards address:9991, any other
    // mode ends every process that runs the user's copy. Returns false when
    // the request was refused or failed (the reason goes to the trace log).
    bool MousePlay(QString user, QString address, int mode);

    // A user name that may become one file name in the mouse folder.
    static bool isPlainUserName(const QString &strUser);
    // The argument list amixer gets for a level and a card (0: default card).
    static QStringList mixerArguments(const QString &strLevel, int nCard);
    // The level as amixer and audiolevel.txt get it: up to six significant
    // digits, no trailing zeros (75, 37.5).
    static QString levelText(float level);

    QString mouseFolder() const;

private:
    // PIDs of the processes that run the given program file (its binary, or
    // a script started by its path).
    static QList<qint64> processesRunning(const QString &strProgram);

    QString vstrAudioCardFile;
    QString vstrAudioLevelFile;
    QString vstrAudioSourceFile;
};

#endif
