/*
 * Gives the panels a yes/no question, icons whose path can be read back, a way to offer a file,
 * and a detached program start. The icon functions work in pairs, the setter storing the path
 * under the key its getter reads. The functions keep no state of their own here.
 */
#include "PanelSupport.h"

#include "CAlertBox.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPartCall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidgetItem>

namespace PanelSupport {

bool confirm(const QString &strText)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QApplication::translate("CFeaturesWindow", "ALERT"), strText,
                      AlertBox::Placed | AlertBox::OnTop | AlertBox::Picture, QStringLiteral("PanelConfirm"));
    AlertBox::setButtons(oBox,
                         {{QMessageBox::Yes, QApplication::translate("CFeaturesWindow", "Yes")},
                          {QMessageBox::Cancel, QApplication::translate("CFeaturesWindow", "Cancel")}},
                         QMessageBox::Yes);
    oBox.show();
    // exec() runs its own event loop until the box is answered, so the caller waits here while
    // timers and other events are still served.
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
    // A cell that never got an icon path has no data under this role and gives an empty string.
    return pItem ? pItem->data(knIconRole).toString() : QString();
}

void fileToSend(CMainWindow *pWindow, const QString &strJid, const QString &strPath, const QString &strDescription)
{
    if (!pWindow || !pWindow->Master())
        return;
    // The transfer object is found by its object name, so the spelling here must match the one it
    // was given. The method is likewise named by text, which keeps its class out of this code.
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
    // True means only that the program was started; how it ends is not known here.
    const bool bStarted = QProcess::startDetached(strProgram, lstArgs);
    CNUVFunc::WriteLog(QString::fromLatin1(pszLog), strProgram + (bStarted ? QStringLiteral(" 1") : QStringLiteral(" 0")));
    return bStarted;
}

} // namespace PanelSupport
