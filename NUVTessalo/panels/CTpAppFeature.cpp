/*
 * Turns a text file into a map from display name to program path. The constructor loads the table
 * of pre-installed names first, because each parsed line looks its name up there for a
 * translation. A file that is missing or cannot be opened leaves the application map empty.
 */
#include "CTpAppFeature.h"

#include "CNUVFunc.h"
#include "CNUVMaster.h"

#include <QFile>
#include <QTextStream>

CTpAppFeature::CTpAppFeature(CNUVMaster *pMaster, QObject *pParent)
    : QObject(pParent)
    , pmMaster(pMaster)
{
    InitPreInstalledApp();
    if (pmMaster)
        ReadThirdPartAppFromFile(pmMaster->mpData->mstrConfigPath);
}

void CTpAppFeature::InitPreInstalledApp()
{
    static const char *const s_aNames[] = {
        QT_TR_NOOP("Excel Sheet"), QT_TR_NOOP("Presentation"), QT_TR_NOOP("Word Document"), QT_TR_NOOP("Note Pad"),
        QT_TR_NOOP("MS Paint"),    QT_TR_NOOP("Calculator"),   QT_TR_NOOP("WM Player"),     QT_TR_NOOP("Drop Box")};
    // The English text is the key and its translation at this moment the value, so a later
    // language change does not reach the table.
    for (const char *pszName : s_aNames)
        mmapPreInstalledApp.insert(QString::fromLatin1(pszName), tr(pszName));
}

void CTpAppFeature::ReadThirdPartAppFromFile(const QString &strFolder)
{
    QFile oFile(strFolder + QStringLiteral("/thirdpartyApps.txt"));
    if (!oFile.exists() || !oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream oStream(&oFile);
    oStream.setCodec("UTF-8");
    QStringList lstLines;
    for (;;) {
        const QString strLine = oStream.readLine();
        // readLine gives a null string at the end of the file, so this test stops there as well as
        // at a blank line.
        if (strLine.isEmpty())
            break;
        lstLines << strLine;
    }
    oFile.close();
    SetThirdPartyAppMapFromFile(lstLines);
}

// A line without "|" names no application (it has no name field); it is
// left out with a trace line instead of becoming an unnamed button.
void CTpAppFeature::SetThirdPartyAppMapFromFile(const QStringList &lstLines)
{
    mmapThirdPartyApp.clear();
    for (const QString &strLine : lstLines) {
        const QStringList lstFields = strLine.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        if (lstFields.size() < 2) {
            CNUVFunc::WriteLog(QStringLiteral("CTPAFX"), QStringLiteral("NONAME"));
            continue;
        }
        // A repeated display name replaces the earlier entry, so the last line wins.
        mmapThirdPartyApp.insert(GetTranslatedString(lstFields.at(1)), lstFields.at(0));
    }
}

QString CTpAppFeature::GetTranslatedString(const QString &strName) const
{
    return mmapPreInstalledApp.value(strName, strName);
}
