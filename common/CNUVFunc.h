#ifndef CNUVFUNC_H
#define CNUVFUNC_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Static helpers of the client and the settings program. The class keeps no
// state and is never needed as an object (the settings window makes one that
// nothing uses, hence the QObject base and the virtual destructor).
//
// What both programs run the same way is defined in common/CNUVFunc.cpp:
// ReverseString, Decryption and the three scrambling passes. Each program
// defines its own Encryption (the byte form of the text differs: UTF-8 in the
// client, Latin-1 in the settings program) and its own WriteLog (the client
// keeps a trace log, the settings program keeps none). The remaining helpers
// are the client's and are defined in its tree.
class CNUVFunc : public QObject
{
    Q_OBJECT
public:
    ~CNUVFunc() override;

    // Trace log: appends code + "-" + message + CR LF while logging is on.
    static void WriteLog(const QString &strCode, const QString &strMessage);

    // The keyless scrambling pair (not a cipher). With bFull set: three rounds
    // of Base64 with the text reversed between them; with bFull clear only
    // blanks become "_" (and "_" become blanks again).
    static QString Encryption(const QString &strText, bool bFull);
    static QString Decryption(const QString &strText, bool bFull);

    // The 16-bit characters in reverse order.
    static QString ReverseString(const QString &strText);

    // Client helpers.
    // True when the two texts differ, ignoring case.
    static bool NUVCompareString(const QString &strFirst, const QString &strSecond);
    // "%1 Bytes", "%1 KB", "%1 MB" or "%1 GB" in steps of 1024, two decimals.
    static QString bytesToString(quint64 nBytes);
    // A name made safe to send, store and use as a file name: blanks, quotes,
    // "?", "$", "%", a bare "&", "#" with the rest of its line, line
    // continuations, "/" and ".." become "_".
    static QString RegularString(const QString &strName);
    // Folders of mounted removable volumes; the client searches none.
    static QStringList MountedVolumePath();
    // A new four-character pairing pass code: digits 1-9 and the letters A-Z
    // without O.
    static QString RandomeNumber();

protected:
    // The three full-scrambling rounds over the given bytes of the text; the
    // programs' Encryption functions differ only in those bytes.
    static QString ScrambleBytes(const QByteArray &baText);
};

#endif
