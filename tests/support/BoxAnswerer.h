#ifndef BOXANSWERER_H
#define BOXANSWERER_H

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <functional>

// Answers every message box that opens while it lives: records what the box
// showed (texts, object name, icon, window flags) and presses the given
// button, named by its role or by its text (the box's default, else its first
// button, when none is given or the box lacks it). A box is answered once;
// the answerer is made on the stack of the test that expects the box, so a
// late box of an earlier test is never taken. A program whose boxes may come
// between its tests keeps one for the whole run and clear()s it in init().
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
    explicit BoxAnswerer(const QString &strButton)
        : BoxAnswerer()
    {
        mstrAnswer = strButton;
    }
    // The next boxes in turn, one caption each; later ones are left alone.
    explicit BoxAnswerer(const QStringList &lstButtons)
        : BoxAnswerer()
    {
        mlstInTurn = lstButtons;
        mnLeft = lstButtons.size();
    }

    // The next box still to come is answered with eButton (queued answers go
    // to the boxes in turn); after them the standing answer holds.
    void queue(QMessageBox::StandardButton eButton) { mlstQueued.append(eButton); }
    // Forgets what the boxes seen so far showed and the queued answers; a box
    // already answered stays answered.
    void clear()
    {
        mlstTexts.clear();
        mlstTitles.clear();
        mlstInformativeTexts.clear();
        mlstNames.clear();
        mlstIconPixmaps.clear();
        mlstFlags.clear();
        mlstQueued.clear();
    }

    // The answer for the boxes still to come.
    void answerWith(QMessageBox::StandardButton eAnswer)
    {
        meAnswer = eAnswer;
        mstrAnswer.clear();
    }
    void answerWith(const QString &strButton) { mstrAnswer = strButton; }
    // Answers the next box only; later ones are left alone.
    BoxAnswerer &onlyNext()
    {
        mnLeft = 1;
        return *this;
    }
    // How the chosen button is pressed (a click through the X server, after a
    // pause ...); a plain click() when not set.
    BoxAnswerer &pressWith(std::function<void(QAbstractButton *)> fnPress)
    {
        mfnPress = std::move(fnPress);
        return *this;
    }

    // Presses the button that long after the box showed, as a user would.
    BoxAnswerer &pauseBeforePress(int nMs)
    {
        mnPauseMs = nMs;
        return *this;
    }

    int count() const { return mlstTexts.size(); }
    // "title|text" of the nth box seen; empty when there was none.
    QString seen(int nIndex = 0) const
    {
        if (nIndex >= count())
            return QString();
        return mlstTitles.at(nIndex) + QLatin1Char('|') + mlstTexts.at(nIndex);
    }

    // What each box showed, in the order they came.
    QStringList mlstTexts;
    QStringList mlstTitles;
    QStringList mlstInformativeTexts;
    QStringList mlstNames;              // the boxes' object names
    QList<QPixmap> mlstIconPixmaps;     // the icon each showed (null: none)
    QList<Qt::WindowFlags> mlstFlags;   // each one's window flags (on top ...)
    // The button texts of the last box, and whether Yes was its default.
    QStringList mlstButtons;
    bool mbDefaultYes = false;

private:
    QAbstractButton *chosenButton(QMessageBox *pBox)
    {
        QAbstractButton *pButton = nullptr;
        const QString strCaption = mlstInTurn.isEmpty() ? mstrAnswer : mlstInTurn.value(mlstSeen.size() - 1);
        if (!mlstQueued.isEmpty()) {
            pButton = pBox->button(mlstQueued.takeFirst());
        } else if (!strCaption.isEmpty()) {
            for (QAbstractButton *pCandidate : pBox->buttons())
                if (pCandidate->text() == strCaption)
                    pButton = pCandidate;
        } else if (meAnswer != QMessageBox::NoButton) {
            pButton = pBox->button(meAnswer);
        }
        if (!pButton)
            pButton = pBox->defaultButton();
        if (!pButton && !pBox->buttons().isEmpty())
            pButton = pBox->buttons().first();
        return pButton;
    }

    void poll()
    {
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            if (mnLeft == 0)
                break;
            auto *pBox = qobject_cast<QMessageBox *>(pWidget);
            if (!pBox || !pBox->isVisible() || mlstSeen.contains(pBox))
                continue;
            mlstSeen.append(pBox);
            if (mnLeft > 0)
                --mnLeft;
            mlstTexts << pBox->text();
            mlstTitles << pBox->windowTitle();
            mlstInformativeTexts << pBox->informativeText();
            mlstNames << pBox->objectName();
            mlstIconPixmaps << pBox->iconPixmap();
            mlstFlags << pBox->windowFlags();
            mbDefaultYes = pBox->button(QMessageBox::Yes) && pBox->defaultButton() == pBox->button(QMessageBox::Yes);
            mlstButtons.clear();
            for (QAbstractButton *pButton : pBox->buttons())
                mlstButtons << pButton->text();
            QAbstractButton *pButton = chosenButton(pBox);
            if (!pButton)
                pBox->reject();
            else if (mfnPress)
                mlstToPress.append(pButton);
            else if (mnPauseMs > 0)
                QTimer::singleShot(mnPauseMs, pButton, [this, pButton]() { press(pButton); });
            else
                press(pButton);
        }
        // A press of the answerer's own (a click through the X server) waits
        // until the box's window is on the screen: a click made before then
        // lands on whatever is there, and the box waits for good.
        for (int i = mlstToPress.size() - 1; i >= 0; --i) {
            const QPointer<QAbstractButton> pButton = mlstToPress.at(i);
            QWidget *pWindow = pButton ? pButton->window() : nullptr;
            if (pWindow && !(pWindow->windowHandle() && pWindow->windowHandle()->isExposed()))
                continue;
            mlstToPress.removeAt(i);
            if (!pButton)
                continue;
            if (mnPauseMs > 0)
                QTimer::singleShot(mnPauseMs, pButton, [this, pButton]() { press(pButton); });
            else
                press(pButton);
        }
    }

    void press(QAbstractButton *pButton)
    {
        if (mfnPress)
            mfnPress(pButton);
        else
            pButton->click();
    }

    QMessageBox::StandardButton meAnswer;
    QString mstrAnswer;
    QStringList mlstInTurn;
    QList<QMessageBox::StandardButton> mlstQueued;
    int mnLeft = -1;   // boxes still to answer; -1: every one
    int mnPauseMs = 0;
    std::function<void(QAbstractButton *)> mfnPress;
    QTimer mcTimer;
    QList<QPointer<QMessageBox>> mlstSeen;
    QList<QPointer<QAbstractButton>> mlstToPress;   // their boxes not yet on the screen
};

#endif
