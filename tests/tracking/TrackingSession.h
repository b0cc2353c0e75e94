#ifndef TRACKINGSESSION_H
#define TRACKINGSESSION_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class CMainWindow;
class CNUVMaster;

// The client under test, built in this process with the traits of one build
// (the room unit's own client or a participant's), logged in to the test
// XMPP server directly: the display program's register step is left out, the
// engine gets what its reply would have given (unit version, group id).
namespace TrackingSession {

CMainWindow *createWindow(bool bGateway);
bool login(CNUVMaster *pMaster, const QString &strUser, const QString &strGroupId);

// The trace log, read from a mark on: lines written after mark().
class Log
{
public:
    explicit Log(const QString &strPath) : mstrPath(strPath) {}
    void mark();
    QStringList lines() const;
    bool contains(const QString &strLine) const { return lines().contains(strLine); }
    int count(const QString &strLine) const { return lines().count(strLine); }
    // Processes events until the line is there (or the limit is reached).
    bool waitFor(const QString &strLine, int nTimeoutMs = 10000) const;

private:
    QString mstrPath;
    qint64 mnOffset = 0;
};

} // namespace TrackingSession

#endif
