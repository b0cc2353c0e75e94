#ifndef CFTPROOT_H
#define CFTPROOT_H

#include <QString>

// The one folder the relay serves. Every path a peer names, absolute or
// relative to its current folder, is cleaned and resolved through symbolic
// links before it is used, and only what then lies inside the folder is
// handed out: "../" and absolute paths elsewhere are refused.
//
// Paths are the file system's own: the room display program asks for
// "ftp://host:9954//home/user/Videos/a.mp4", i.e. "RETR /home/user/Videos/a.mp4",
// so the media addresses the client builds from absolute file names work
// unchanged, as long as the file lies inside the served folder.
class CFtpRoot
{
public:
    enum Result { Ok, Outside, Missing };

    explicit CFtpRoot(const QString &strFolder);

    bool isValid() const { return !mstrRoot.isEmpty(); }
    QString root() const { return mstrRoot; }

    // Resolves strArg against strCurrent (a folder inside the root). On Ok,
    // strResolved holds the canonical path.
    Result resolve(const QString &strCurrent, const QString &strArg, QString &strResolved) const;
    bool contains(const QString &strCanonical) const;

private:
    QString mstrRoot; // canonical, no trailing "/" (except the root "/" itself)
};

#endif
