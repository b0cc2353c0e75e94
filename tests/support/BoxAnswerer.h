#ifndef BOXANSWERER_H
#define BOXANSWERER_H

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers every message box that opens while it lives: records its text and
// presses the given button (the box's default when none is given).
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton eAnswer = QMessageBox::NoButton)
        : meAnswer(eAnswer)
    {
        mcTimer.setInterval(20);
        QObject::connect(&mcTimer, &QTimer::timeout, this, [this]() { poll(); });
        mcTimer.start();
    }

    QStringList mlstTexts;
    QStringList mlstTitles;

private:
    void poll()
    {
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            auto *pBox = qobject_cast<QMessageBox *>(pWidget);
            if (!pBox || !pBox->isVisible() || mlstSeen.contains(pBox))
                continue;
            mlstSeen.append(pBox);
            mlstTexts << pBox->text();
            mlstTitles << pBox->windowTitle();
            QAbstractButton *pButton = meAnswer != QMessageBox::NoButton ? pBox->button(meAnswer) : nullptr;
            if (!pButton)
                pButton = pBox->defaultButton();
            if (!pButton && !pBox->buttons().isEmpty())
                pButton = pBox->buttons().first();
            if (pButton)
                pButton->click();
        }
    }

    QMessageBox::StandardButton meAnswer;
    QTimer mcTimer;
    QList<QPointer<QMessageBox>> mlstSeen;
};

#endif
