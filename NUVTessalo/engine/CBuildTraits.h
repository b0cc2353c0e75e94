#ifndef CBUILDTRAITS_H
#define CBUILDTRAITS_H

#include <QString>

// What differs between the two builds of the client. The room unit's own
// client (program Tessalo) and the participant's client (program
// TessaloParticipant) run the same engine and windows; each program's main
// installs its own traits object before the main window is built, so the
// logic asks these questions instead of being compiled twice.
class CBuildTraits
{
public:
    virtual ~CBuildTraits();

    // The room unit's own client: logs in as the admin account, moderates,
    // talks to the unit's own services.
    virtual bool isGateway() const = 0;
    // Brand ("Tessalo" or "Oro").
    virtual QString applicationName() const = 0;
    // Folder of the local store, the key file and the participant's log.
    virtual QString dataFolder(const QString &strAppName) const = 0;
    // Folder of the program's own files (translations).
    virtual QString applicationFolder() const = 0;
    // Folder of the flag and value files.
    virtual QString configFolder(const QString &strAppFolder) const = 0;
    // Point size of the widget fonts set by main.
    virtual int widgetFontPoints() const = 0;
    // User interface language code, "en" when nothing else is chosen.
    virtual QString languageCode(const QString &strAppFolder) const = 0;
    // XMPP password of the unit's own admin and master accounts; empty where
    // the build never logs in as them.
    virtual QString adminXmppPassword() const = 0;

    static void install(CBuildTraits *pTraits);   // takes ownership
    static const CBuildTraits *current();         // never null once installed

    // The fonts of the program. Before the application object: Verdana (or
    // its substitute where it is missing) as the application font, and the
    // participant build's font resolution: it is laid out for a desktop that
    // draws one point as one pixel (72 dots per inch), so unless QT_FONT_DPI
    // says otherwise its fonts are sized so here too.
    static void prepareFonts();
    // Once the application object exists (it drops class fonts set before
    // it): each widget class's font at the build's size.
    static void installWidgetFonts();
};

// Defined once per build (gateway/ or participant/); called only by main.
CBuildTraits *tessaloBuildTraits();

#endif
