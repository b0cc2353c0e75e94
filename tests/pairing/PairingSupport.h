#ifndef PAIRINGSUPPORT_H
#define PAIRINGSUPPORT_H

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace PairingSupport {

// Answers the next file dialog with the files (several are given quoted,
// as the dialog's name field takes them), or cancels it when there are none.
inline void answerNextFileDialog(const QStringList &lstFiles, int nTimeoutMs = 30000)
{
    QTimer *pTimer = new QTimer;
    QElapsedTimer *pClock = new QElapsedTimer;
    pClock->start();
    QObject::connect(pTimer, &QObject::destroyed, [pClock]() { delete pClock; });
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pClock, lstFiles, nTimeoutMs]() {
        QFileDialog *pDialog = nullptr;
        for (QWidget *pWidget : QApplication::topLevelWidgets())
            if (auto *pFound = qobject_cast<QFileDialog *>(pWidget))
                if (pFound->isVisible())
                    pDialog = pFound;
        if (pDialog) {
            if (lstFiles.isEmpty()) {
                pDialog->reject();
            } else if (pDialog->fileMode() == QFileDialog::Directory
                       || pDialog->testOption(QFileDialog::ShowDirsOnly)) {   // a folders-only one
                pDialog->setDirectory(lstFiles.first());
                pDialog->selectFile(QString());
                static_cast<QDialog *>(pDialog)->done(QDialog::Accepted);
            } else {
                QString strNames;
                for (const QString &strFile : lstFiles)
                    strNames += QLatin1Char('"') + strFile + QStringLiteral("\" ");
                // selectFile() leaves a focused name field as it is: the
                // field is written directly.
                if (QLineEdit *pName = pDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    pName->setText(lstFiles.size() == 1 ? lstFiles.first() : strNames.trimmed());
                else
                    pDialog->selectFile(lstFiles.size() == 1 ? lstFiles.first() : strNames.trimmed());
                // Done without the dialog's own checks, which may wait on
                // its file list being read.
                static_cast<QDialog *>(pDialog)->done(QDialog::Accepted);
            }
            pTimer->deleteLater();
        } else if (pClock->elapsed() > nTimeoutMs) {
            pTimer->deleteLater();
        }
    });
    pTimer->start(50);
}

// The lines a program printed so far.
inline QStringList linesOf(QProcess *pProcess, QByteArray &baSeen)
{
    baSeen += pProcess->readAllStandardOutput();
    return QString::fromUtf8(baSeen).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace PairingSupport

#endif
