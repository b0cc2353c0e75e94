#ifndef CPARTICIPANTTRAITS_H
#define CPARTICIPANTTRAITS_H

#include "CBuildTraits.h"

// A participant's client: brand from the program's own name, files in the
// user's home folder, language from the desktop's language list.
class CParticipantTraits : public CBuildTraits
{
public:
    bool isGateway() const override { return false; }
    QString applicationName() const override;
    QString dataFolder(const QString &strAppName) const override;
    QString applicationFolder() const override;
    QString configFolder(const QString &strAppFolder) const override;
    int widgetFontPoints() const override { return 12; }
    QString languageCode(const QString &strAppFolder) const override;
    // A participant never logs in as the unit's own accounts: it holds no
    // password of theirs.
    QString adminXmppPassword() const override { return QString(); }

    // "TessaloParticipant" -> "Tessalo", "OroParticipant" -> "Oro": the
    // program of this build carries the brand followed by the build's name.
    static QString brandFromProgramName(const QString &strProgram);
};

#endif
