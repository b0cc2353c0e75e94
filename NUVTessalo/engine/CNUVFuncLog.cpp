// The client's trace log.
//
// Line format: code + "-" + message + CR LF, as Latin-1 (characters outside
// Latin-1 become "?"). The code is a short upper-case word naming the calling
// class and method. Every call opens, appends and closes the file, so lines
// are never interleaved and nothing is lost when the program ends.
#include "CNUVFunc.h"
#include "CUnitConfig.h"

#include "CEngineStatics.h"

#include <QFile>

void CNUVFunc::WriteLog(const QString &strCode, const QString &strMessage)
{
    if (!CEngineStatics::sbDisplayLog)
        return;

    QString strFile;
    if (CEngineStatics::sbWindowGateway) {
        strFile = CUnitConfig::logPath() + QStringLiteral("/tessaloclient.txt");
    } else {
        // Before the engine has named its data folder there is no log.
        if (CEngineStatics::sstrPath.isEmpty())
            return;
        strFile = CEngineStatics::sstrPath + QStringLiteral("/tessaloclient.txt");
    }

    // The folder is not created here (the settings program makes the unit's
    // log folder); when it is missing the line is dropped.
    QFile oFile(strFile);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Readable by everyone, writable by the owner only; this also corrects a
    // log left world-writable by an earlier version.
    oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                         | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString strLine = strCode + QLatin1Char('-') + strMessage + QStringLiteral("\r\n");
    oFile.write(strLine.toLatin1());
    oFile.flush();
    oFile.close();
}
