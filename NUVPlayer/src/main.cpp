#include "Player.h"

#include "CConnectionLimit.h"
#include "CUnitConfig.h"
#include "CFontSubstitutes.h"

#include <QApplication>
#include <QFile>
#include <QTextCodec>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Every connection holds a descriptor.
    CConnectionLimit::raiseDescriptorLimit();
    QApplication oApp(argc, argv);
    installFontSubstitutes();

    QString strLanguage = QStringLiteral("en");
    QFile oLanguage(CUnitConfig::configFile(QStringLiteral("language.txt")));
    if (oLanguage.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString strCode = QString::fromUtf8(oLanguage.readAll()).trimmed();
        if (!strCode.isEmpty())
            strLanguage = strCode;
    }
    QTranslator oTranslator;
    oTranslator.load(QCoreApplication::applicationDirPath() + QStringLiteral("/lang_") + strLanguage
                     + QStringLiteral(".qm"));
    oApp.installTranslator(&oTranslator);

    QCoreApplication::setApplicationName(QStringLiteral("NUV Player"));
    // Command texts, replies, records and log lines are UTF-8 throughout.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    Player oPlayer;
    return oApp.exec();
}
