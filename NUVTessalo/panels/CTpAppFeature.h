#ifndef CTPAPPFEATURE_H
#define CTPAPPFEATURE_H

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CNUVMaster;

// The unit's outside applications, read once per program run from
// thirdpartyApps.txt of the config folder: one application per line,
// "<program path>|<name>", UTF-8, up to the first empty line. Display name
// (translated for the pre-installed names) -> program path.
class CTpAppFeature : public QObject
{
    Q_OBJECT
public:
    explicit CTpAppFeature(CNUVMaster *pMaster, QObject *pParent = nullptr);

    void InitPreInstalledApp();
    void ReadThirdPartAppFromFile(const QString &strFolder);
    void SetThirdPartyAppMapFromFile(const QStringList &lstLines);
    QString GetTranslatedString(const QString &strName) const;

    QMap<QString, QString> mmapThirdPartyApp;
    CNUVMaster *pmMaster = nullptr;
    QMap<QString, QString> mmapPreInstalledApp;
};

#endif
