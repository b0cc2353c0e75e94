#ifndef LOGFILE_H
#define LOGFILE_H

#include <QObject>
#include <QString>

// The control server's API log, nuvapilog.txt in the unit's config folder.
// One line per call:
//   <date and time in Qt's text form>: <subject> -> <text>\r\n
// Lines of the server and of its database layer land in call order, whole;
// the lines of one turn of the event loop are written together when the
// loop is about to wait (after the turn's replies), outside a running loop
// when the call is made, and at once by Flush(). The file is held open between lines and opened
// afresh when its path no longer names the open file (removed, replaced,
// rotated). The log is always on.
//
// Two limits keep it from filling the unit's disk: a message longer than
// MaxMessageChars is cut (and marked), and once the file has reached
// MaxFileBytes it is renamed to nuvapilog.txt.1 (replacing the previous one)
// before the next line is written (also inside one turn's lines).
class CLogFile : public QObject
{
public:
    enum {
        MaxMessageChars = 4096,
        MaxFileBytes = 4 * 1024 * 1024
    };

    explicit CLogFile(QObject *parent = nullptr);

    static void WriteLog(const QString &strSource, const QString &strMessage);
    // Writes the lines still pending now: before the server does something
    // that may end it (the shutdown program, a stop signal).
    static void Flush();
    static QString logFilePath();

    static int vsnLogLevel;
};

#endif
