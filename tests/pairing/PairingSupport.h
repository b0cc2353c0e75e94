#ifndef PAIRINGSUPPORT_H
#define PAIRINGSUPPORT_H

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QStringList>
#include <QTimer>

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
        QFileDialog *pDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (pDialog && pDialog->isVisible()) {
            if (lstFiles.isEmpty()) {
                pDialog->reject();
            } else if (pDialog->fileMode() == QFileDialog::Directory
                       || pDialog->fileMode() == QFileDialog::DirectoryOnly) {
                pDialog->setDirectory(lstFiles.first());
                pDialog->selectFile(QString());
                static_cast<QDialog *>(pDialog)->accept();
            } else {
                QString strNames;
                for (const QString &strFile : lstFiles)
                    strNames += QLatin1Char('"') + strFile + QStringLiteral("\" ");
                pDialog->selectFile(lstFiles.size() == 1 ? lstFiles.first() : strNames.trimmed());
                static_cast<QDialog *>(pDialog)->accept();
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
