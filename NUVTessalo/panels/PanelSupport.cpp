#include "PanelSupport.h"

#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPartCall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidgetItem>

namespace PanelSupport {

bool confirm(const QString &strText)
{
    QMessageBox oBox;
    const QRect cDesktop = QApplication::desktop()->geometry();
    oBox.move(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20);
    oBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    oBox.setObjectName(QStringLiteral("PanelConfirm"));
    oBox.setWindowTitle(QApplication::translate("CFeaturesWindow", "ALERT"));
    oBox.setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    oBox.setIconPixmap(QPixmap(QStringLiteral(":/l/icon-32x32.png")));
    oBox.setText(strText);
    oBox.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    oBox.button(QMessageBox::Yes)->setText(QApplication::translate("CFeaturesWindow", "Yes"));
    oBox.button(QMessageBox::Cancel)->setText(QApplication::translate("CFeaturesWindow", "Cancel"));
    oBox.setDefaultButton(QMessageBox::Yes);
    oBox.show();
    return oBox.exec() == QMessageBox::Yes;
}

void setButtonIcon(QAbstractButton *pButton, const QString &strPath)
{
    if (!pButton)
        return;
    pButton->setIcon(QIcon(QPixmap(strPath)));
    pButton->setProperty("iconPath", strPath);
}

QString buttonIcon(const QAbstractButton *pButton)
{
    return pButton ? pButton->property("iconPath").toString() : QString();
}

void setItemIcon(QTableWidgetItem *pItem, const QString &strPath)
{
    if (!pItem)
        return;
    pItem->setIcon(QIcon(strPath));
    pItem->setData(knIconRole, strPath);
}

QString itemIcon(const QTableWidgetItem *pItem)
{
    return pItem ? pItem->data(knIconRole).toString() : QString();
}

void fileToSend(CMainWindow *pWindow, const QString &strJid, const QString &strPath, const QString &strDescription)
{
    if (!pWindow || !pWindow->Master())
        return;
    QObject *pTransfer = pWindow->Master()->findChild<QObject *>(QStringLiteral("CFileTrasfer"));
    if (pTransfer) {
        PartCall::invoke(pTransfer, "FileToSend", Q_ARG(QString, strJid), Q_ARG(QString, strPath),
                             Q_ARG(QString, strDescription));
        return;
    }
    // No session, no transfer object: nothing can be sent.
    CNUVFunc::WriteLog(QStringLiteral("CFTSTSX"), QStringLiteral("NOSESSION"));
}

bool startProgram(const QString &strProgram, const QStringList &lstArgs, const char *pszLog)
{
    const bool bStarted = QProcess::startDetached(strProgram, lstArgs);
    CNUVFunc::WriteLog(QString::fromLatin1(pszLog), strProgram + (bStarted ? QStringLiteral(" 1") : QStringLiteral(" 0")));
    return bStarted;
}

} // namespace PanelSupport
