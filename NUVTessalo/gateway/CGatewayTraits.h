#ifndef CGATEWAYTRAITS_H
#define CGATEWAYTRAITS_H

#include "CBuildTraits.h"

// The room unit's own client: brand from the unit's oro.txt, files in the
// unit's data and config folders.
class CGatewayTraits : public CBuildTraits
{
public:
    bool isGateway() const override { return true; }
    QString applicationName() const override;
    QString dataFolder(const QString &strAppName) const override;
    QString applicationFolder() const override;
    QString configFolder(const QString &strAppFolder) const override;
    int widgetFontPoints() const override { return 9; }
    QString languageCode(const QString &strAppFolder) const override;
    QString adminXmppPassword() const override;
};

#endif
