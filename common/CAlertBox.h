#ifndef CALERTBOX_H
#define CALERTBOX_H

#include <QFlags>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

// The unit's "ALERT" message box, as the client and the settings program
// show it: titled "ALERT" (the caller passes its own translation), the
// unit's icon on the frame and, mostly, as the box's picture, kept on top,
// at a third of the whole desktop plus 20 pixels. The caller keeps what is
// its own: the text, the buttons and their texts, whether the box has a
// parent, and whether it is run modally (exec()) or shown and left open.
namespace AlertBox {

enum Option {
    NoOption = 0,
    Placed = 0x1,     // at a third of the desktop plus 20 pixels
    Picture = 0x2,    // the icon as the box's picture too
    OnTop = 0x4,      // the window flags become Qt::WindowStaysOnTopHint alone
    AddOnTop = 0x8,   // the hint is added to the box's own flags instead
    Information = 0x10 // the Information icon set first (its sound), the picture over it
};
Q_DECLARE_FLAGS(Options, Option)

// The client's icon; the settings program and the control link use others.
extern const char *const kIcon;

// Gives oBox the title, text, window icon, flags and place the options ask
// for, and the object name when one is given (tests find boxes by it).
void prepare(QMessageBox &oBox, const QString &strTitle, const QString &strText,
             Options eOptions = Options(Placed | Picture | OnTop), const QString &strObjectName = QString(),
             const QString &strIcon = QLatin1String(kIcon));

// The standard buttons in order, each with the caller's text; eDefault
// becomes the default button.
using Buttons = QList<QPair<QMessageBox::StandardButton, QString>>;
void setButtons(QMessageBox &oBox, const Buttons &lstButtons,
                QMessageBox::StandardButton eDefault = QMessageBox::NoButton);

// The question a file asks before it goes out: Yes (open it there),
// YesToAll (share it with everyone) or Cancel, in that order with the
// caller's texts, Yes the default, on a box prepared with eOptions, run
// modally. Returns the button pressed (Cancel when the box is closed
// otherwise).
struct FileQuestion
{
    QString strTitle;
    QString strText;
    QString strObjectName;
    Options eOptions;
    QString strYes;
    QString strYesToAll;
    QString strCancel;
};
QMessageBox::StandardButton askFileQuestion(const FileQuestion &oQuestion);

} // namespace AlertBox

Q_DECLARE_OPERATORS_FOR_FLAGS(AlertBox::Options)

#endif
