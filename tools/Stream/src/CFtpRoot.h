#ifndef CFTPROOT_H
#define CFTPROOT_H

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// What the relay serves: one folder (a participant's media folder), or the
// files of the room unit's media library and nothing else.
//
// Every path a peer names, absolute or relative to its current folder, is
// cleaned and resolved through symbolic links before it is used, and only
// what then lies inside the folder (or is a library file) is handed out:
// "../" and absolute paths elsewhere are refused. Hidden names (a path part
// starting with ".") and files only their owner may read are never served,
// in either form: a home folder holds keys and settings of that kind.
//
// Paths are the file system's own: the room display program asks for
// "ftp://host:9954//home/user/Videos/a.mp4", i.e. "RETR /home/user/Videos/a.mp4",
// so the media addresses the client builds from absolute file names work
// unchanged, as long as the file lies inside the served folder.
//
// The library is the client store's media table (the file "NUVNew.db" of
// the client's data folder, table MediaInformationTable, column
// MediaLocation: absolute paths). The table is read again whenever the store
// (or its write-ahead log) has changed since the last read, so a file the
// panel adds or removes is served or refused from then on.
class CFtpRoot
{
public:
    enum Result { Ok, Outside, Missing };

    explicit CFtpRoot(const QString &strFolder);
    // The library form; the relay's current folder is "/", which lists nothing.
    static CFtpRoot library(const QString &strStoreFile);

    bool isValid() const { return !mstrRoot.isEmpty(); }
    bool isLibrary() const { return !mstrStore.isEmpty(); }
    QString root() const { return mstrRoot; }

    // Resolves strArg against strCurrent (a folder inside the root). On Ok,
    // strResolved holds the canonical path.
    Result resolve(const QString &strCurrent, const QString &strArg, QString &strResolved) const;
    bool contains(const QString &strCanonical) const;
    // Whether an entry of a listing is shown (hidden and owner-only entries
    // are not; a library lists nothing).
    bool listable(const QString &strCanonical) const;

private:
    CFtpRoot() = default;
    bool servable(const QString &strCleaned, const QString &strCanonical) const;
    bool inLibrary(const QString &strCanonical) const;

    // The media table as last read, and what stat() said of the store then;
    // shared by the copies every session holds.
    struct SLibrary
    {
        bool bRead = false;
        QByteArray baStamp;
        QStringList lstEntries;
        QSet<QString> setEntries;
    };
    bool readLibrary() const;

    QString mstrRoot;  // canonical, no trailing "/" (except the root "/" itself)
    QString mstrStore; // library form: the store file
    QSharedPointer<SLibrary> mpLibrary;
};

#endif
