// The file relay's command reader: lines cut from any byte stream stay
// within the limit and hold no line end; every path argument resolves
// either inside the served folder or not at all.
#include "CFtpLineReader.h"
#include "CFtpRoot.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Feeds the input to a line reader in pieces of one fixed size and takes each complete line apart.
// The argument, whatever the verb, is resolved against a working folder that starts at the served
// root and moves into every directory reached. The folder tree is built once per process and
// shared by all inputs; reader and working folder start fresh each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    static QTemporaryDir s_oDir;
    static const CFtpRoot s_oRoot = [] {
        QDir().mkpath(s_oDir.path() + QStringLiteral("/served/sub"));
        QFile oFile(s_oDir.path() + QStringLiteral("/served/a.txt"));
        oFile.open(QIODevice::WriteOnly);
        QFile oSecret(s_oDir.path() + QStringLiteral("/secret.txt"));
        oSecret.open(QIODevice::WriteOnly);
        // This name lies inside the served folder but its target lies beside it, so an argument of
        // "out" tests a path that leaves through a link.
        QFile::link(s_oDir.path() + QStringLiteral("/secret.txt"), s_oDir.path() + QStringLiteral("/served/out"));
        return CFtpRoot(s_oDir.path() + QStringLiteral("/served"));
    }();
    FUZZ_CHECK(s_oRoot.isValid());

    enum { MaxLine = 256 };
    CFtpLineReader oReader(MaxLine);
    const QByteArray baIn = fuzzBytes(pData, nSize);
    // From 1 to 64 bytes: a first byte of 65 gives 2. That byte stays in the stream too, and empty
    // input never reads it.
    const int nSplit = nSize ? 1 + pData[0] % 64 : 1;
    QString strCwd = s_oRoot.root();
    for (int n = 0; n < baIn.size(); n += nSplit) {
        oReader.append(baIn.mid(n, nSplit));
        // Checked before next() drains anything, so the new piece comes on top of an unfinished
        // line: with pieces of 64 the bound is 321.
        FUZZ_CHECK(oReader.buffered() <= MaxLine + 1 + nSplit);
        QByteArray baLine;
        CFtpLineReader::Result eResult;
        while ((eResult = oReader.next(baLine)) == CFtpLineReader::Line) {
            FUZZ_CHECK(!baLine.contains('\n') && baLine.size() <= MaxLine);
            QByteArray baVerb, baArg;
            CFtpLineReader::split(baLine, baVerb, baArg);
            QString strResolved;
            const CFtpRoot::Result eWhere = s_oRoot.resolve(strCwd, QString::fromUtf8(baArg), strResolved);
            if (eWhere == CFtpRoot::Ok) {
                // The slash matters: without it a sibling such as "served2" would pass as inside
                // "served".
                FUZZ_CHECK(strResolved == s_oRoot.root()
                           || strResolved.startsWith(s_oRoot.root() + QLatin1Char('/')));
                if (QFileInfo(strResolved).isDir())
                    strCwd = strResolved;
            }
        }
        if (eResult == CFtpLineReader::TooLong)
            return 0; // the session ends here
    }
    return 0;
}
