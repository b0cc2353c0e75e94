#ifndef CPLAYERLOG_H
#define CPLAYERLOG_H

#include <QString>

// The display program's trace log: <log folder>/PlayerLog.txt, written only
// while the flag file enabllog.txt exists in the config folder. The flag is
// tested on every call (in the main thread's running event loop once per
// turn of the loop: a command sent after the flag changed sees the change),
// so logging switches on and off without a restart.
// Each call opens, appends and closes the file: nothing is buffered, and the
// program never creates, empties or deletes the folder or the file.
class CPlayerLog
{
public:
    // Appends the text (cut before its first NUL, UTF-8), then CR LF when
    // bLineEnd is set. Without it the next text continues the same line.
    static void write(const QString &strText, bool bLineEnd);

    static bool isEnabled();      // enabllog.txt exists
    static QString filePath();    // <log folder>/PlayerLog.txt
};

#endif
