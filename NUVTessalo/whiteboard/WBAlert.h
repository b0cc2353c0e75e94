#ifndef WBALERT_H
#define WBALERT_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// The whiteboard's message boxes: no parent, at a third of the whole
// desktop plus 20 pixels, on top, titled "ALERT" with the unit's icon.
namespace WBAlert {
// Gives oBox that place, title, icon and the stays-on-top flag alone.
void prepare(QMessageBox &oBox);
// A modal box with the text and one "Ok" button; bIcon shows the unit's
// icon as the box's picture.
void tell(const QString &strText, bool bIcon = false);
// A modal Yes/No question, default Yes; true for Yes.
bool ask(const QString &strText);
// Says over pOver, for a few seconds and without taking any input, which
// files a save wrote; a later notice replaces it. Nothing for no files.
void showSaved(QWidget *pOver, const QStringList &lstFiles);
// Takes such a notice away at once.
void hideSaved(QWidget *pOver);
// Takes such a notice off the screen before a picture of the screen is
// taken: hidden, the place beneath painted again at once, and the screen
// watched until it no longer shows the notice there (a compositor shows the
// change a moment later), for two seconds at most.
void takeSavedOffScreen(QWidget *pOver);
} // namespace WBAlert

#endif
