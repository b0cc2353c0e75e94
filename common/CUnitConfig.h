#ifndef CUNITCONFIG_H
#define CUNITCONFIG_H

#include <QString>
#include <QVariant>

// Where the room unit keeps its files, and the installation settings that
// must not be compiled in (secrets, server addresses, outside program paths).
//
//  - The unit's data folder is /home/Tessalo, or $TESSALO_HOME when set.
//  - System files (/etc/..., /var/www/...) live under $TESSALO_SYSROOT when set.
//  - Secrets and addresses are read from <data folder>/config/unit.ini
//    (INI format, kept at mode 0600), groups [database], [xmpp], [accounts],
//    [programs]. A key that is missing takes the default the caller gives,
//    which is the value the product ships with.
class CUnitConfig
{
public:
    static QString homePath();                 // "/home/Tessalo" or $TESSALO_HOME, no trailing "/"
    static QString configPath();               // homePath() + "/config"
    static QString logPath();                  // homePath() + "/Tessalolog"
    static QString configFile(const QString &strName); // configPath() + "/" + name
    static QString sysPath(const QString &strAbsolute); // $TESSALO_SYSROOT + "/etc/..."
    static QString iniPath();                  // configPath() + "/unit.ini"

    // "group/key" from unit.ini, or vDefault when the file or the key is missing.
    static QVariant value(const QString &strKey, const QVariant &vDefault = QVariant());
    static QString stringValue(const QString &strKey, const QString &strDefault = QString());
    static int intValue(const QString &strKey, int nDefault);
    // Writes one key; the file is created with mode 0600.
    static bool setValue(const QString &strKey, const QVariant &vValue);

    // Path of an outside program: [programs]/<name>, else strDefault.
    static QString programPath(const QString &strName, const QString &strDefault);

    // Small config-folder files: existence means "on", content is the value.
    static bool flagExists(const QString &strName);
    static QString readValueFile(const QString &strName); // first line, trimmed; empty when missing

    // The unit's XMPP domain: [xmpp] domain, else the unit's address (the
    // last line of ipadd.txt), else [xmpp] host (default 127.0.0.1).
    static QString xmppDomain();

    // Minutes a room code stays valid (refreshtime.txt, default 30): a text
    // that is no whole number above 0 counts as 30 and sets *pbJunk.
    static int roomCodeMinutes(bool *pbJunk = nullptr);
};

#endif
