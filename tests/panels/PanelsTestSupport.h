#ifndef PANELSTESTSUPPORT_H
#define PANELSTESTSUPPORT_H

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

// Answers every message box that shows up with one button (or rejects it
// when it has none such) and keeps the texts it saw.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton eAnswer) : meAnswer(eAnswer)
    {
        connect(&mcTimer, &QTimer::timeout, this, [this]() {
            for (QWidget *pWidget : QApplication::topLevelWidgets()) {
                QMessageBox *pBox = qobject_cast<QMessageBox *>(pWidget);
                if (!pBox || !pBox->isVisible() || mlstSeen.contains(pBox))
                    continue;
                mlstSeen << pBox;
                mlstTexts << pBox->text();
                mlstTitles << pBox->windowTitle();
                if (QAbstractButton *pButton = pBox->button(meAnswer))
                    pButton->click();
                else
                    pBox->reject();
            }
        });
        mcTimer.start(20);
    }
    QMessageBox::StandardButton meAnswer;
    QTimer mcTimer;
    QList<QPointer<QMessageBox>> mlstSeen;
    QStringList mlstTexts, mlstTitles;
};

// Drag enter and drop of URLs at a point of the widget.
inline bool dropOn(QWidget *pTarget, const QPoint &cPoint, const QList<QUrl> &lstUrls,
                   const QString &strText = QString())
{
    QMimeData oMime;
    if (!lstUrls.isEmpty())
        oMime.setUrls(lstUrls);
    if (!strText.isEmpty())
        oMime.setText(strText);
    QDragEnterEvent oEnter(cPoint, Qt::CopyAction, &oMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &oEnter);
    QDropEvent oDrop(cPoint, Qt::CopyAction, &oMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &oDrop);
    return oEnter.isAccepted() && oDrop.isAccepted();
}

#endif
