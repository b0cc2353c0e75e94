/*
 * Lets the user pick one of three languages and passes the choice on in two forms: a full locale
 * line to the control server and a two-letter code to a file. The constructor fills the combo box
 * and selects the stored code's entry before the Apply button is connected. Apply builds the
 * locale line in mstrLocaleLine and then calls SetLanguage, which takes both forms from that
 * member, so the line has to be set first.
 */
#include "CRegionalLang.h"

#include "CBrandMessageBox.h"
#include "CNUVFunc.h"
#include "CSCControl.h"
#include "CSettingsOwner.h"
#include "CStyleLoad.h"

#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QTextCodec>
#include <QTextStream>

CRegionalLang::CRegionalLang(CMainWindow *pOwner, QWidget *pParent)
    : QWidget(pParent)
    , mpOwner(pOwner)
{
    setupUi(this);
    if (QWidget *pArea = SettingsOwner::pageArea(mpOwner))
        setParent(pArea);
    init();

    CStyleLoad *pStyle = SettingsOwner::styleLoad(mpOwner);
    const QString strBrand = pStyle ? pStyle->appName() : QString();
    if (strBrand == QLatin1String("Tessalo")) {
        setWindowTitle(QStringLiteral("Tessalo"));
        setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/icon-32x32.png")));
    } else if (strBrand == QLatin1String("Oro")) {
        setWindowTitle(QStringLiteral("Oro"));
        setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/oroicon-32x32.png")));
    }
    if (pStyle)
        btnApply->setStyleSheet(pStyle->StyleSheetBtn());
    connect(btnApply, &QPushButton::clicked, this, &CRegionalLang::slotApply);
    hide();
}

CRegionalLang::~CRegionalLang() = default;

QString CRegionalLang::CodeFilePath() const
{
    return SettingsOwner::appFolder(mpOwner) + QStringLiteral("/config/language.txt");
}

void CRegionalLang::init()
{
    // The order fixes the combo box indexes used below, 0 to 2, and the names are the keys of
    // mmapLocales, so the three places change together.
    mlstLanguages << QStringLiteral("English") << QStringLiteral("Russian") << QStringLiteral("German");
    cmbLang->addItems(mlstLanguages);
    mmapLocales.insert(QStringLiteral("English"), QStringLiteral("en_US.UTF-8"));
    mmapLocales.insert(QStringLiteral("Russian"), QStringLiteral("ru_RU.UTF-8"));
    mmapLocales.insert(QStringLiteral("German"), QStringLiteral("de_DE.UTF-8"));

    QFile oFile(CodeFilePath());
    // With no readable file the combo box stays at its first entry, English, which is also the
    // choice for an unknown code.
    if (!oFile.exists() || !oFile.open(QIODevice::ReadOnly))
        return;
    QByteArray baCode = oFile.readAll();
    // Whatever follows a NUL byte is dropped, so "ru", a NUL and further bytes read as "ru".
    const int nNul = baCode.indexOf('\0');
    if (nNul >= 0)
        baCode.truncate(nNul);
    const QString strCode = QString::fromUtf8(baCode).trimmed();
    qDebug() << "Selected Lang" << strCode;
    if (strCode == QLatin1String("ru"))
        cmbLang->setCurrentIndex(1);
    else if (strCode == QLatin1String("de"))
        cmbLang->setCurrentIndex(2);
    else
        cmbLang->setCurrentIndex(0);
}

void CRegionalLang::slotApply()
{
    const QString strName = cmbLang->currentText().trimmed();
    const QString strLocale = mmapLocales.value(strName);
    // German gives LANG="de_DE.UTF-8". SetLanguage cuts the code from a fixed position, so the
    // part before the locale must stay six characters long.
    mstrLocaleLine = QStringLiteral("LANG=\"") + strLocale + QLatin1Char('"');
    CStyleLoad *pStyle = SettingsOwner::styleLoad(mpOwner);
    BrandMessageBox::show(pStyle ? pStyle->appName() : QString(), tr("Current language set to ") + strName);
    SetLanguage();
}

void CRegionalLang::SetLanguage()
{
    // Without a control link the command is skipped, but the code is still stored below.
    if (CSCControl *pLink = SettingsOwner::controlLink(mpOwner))
        pLink->SendCommand(QString(), QString(), QStringLiteral("ChangeLang"), mstrLocaleLine.trimmed(), QString(),
                           QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString());
    // LANG="de_DE.UTF-8" -> de
    const QString strCode = mstrLocaleLine.mid(6).left(2);
    QFile oFile(CodeFilePath());
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    oFile.write(strCode.toUtf8());
    oFile.close();
}
