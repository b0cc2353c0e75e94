#ifndef WBVARIANT_H
#define WBVARIANT_H

#include <QPixmap>
#include <QString>

// What the whiteboard and the desktop overlay do differently in the two
// client builds. The room unit's own client uses the one below; the
// participant build installs its own at start (participant/).
struct WBVariant
{
    // Pictures of the saving chain (page images, exports, desktop pictures):
    // the file type (lower case, no dot), the format Qt's writer is given,
    // and the entry of the save dialogs' type list.
    const char *pszPictureType;
    const char *pszPictureFormat;
    const char *pszPictureFilter;
    bool bModalSaveDialog;
    // Closing the board ends the unit's on-screen keyboard.
    bool bClosesEndKeyboard;
    // The bars: "Add Image" (pictures picked in the share browser after a
    // click on a view) in place of "File Browser", and the second screen's
    // mode, Retrieve and Send buttons with their captions shown while two
    // screens are attached.
    bool bImageButton;
    bool bShowsScreenButtons;
    // The desktop on a one-screen desktop, (0, 0) at the given size; null:
    // Qt's grab of the root window.
    QPixmap (*fnCaptureOneScreen)(int nWidth, int nHeight);

    QString pictureSuffix() const { return QLatin1Char('.') + QLatin1String(pszPictureType); }
    QString saveFilter() const { return QStringLiteral("PDF File(*.pdf);;") + QLatin1String(pszPictureFilter); }

    static const WBVariant &current();
    static void install(const WBVariant *pVariant); // not owned; lives for the program
};

#endif
