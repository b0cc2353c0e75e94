#ifndef CXMPPNAME_H
#define CXMPPNAME_H

#include <QString>

// Which user names reach the same XMPP account. The XMPP server maps an
// account name before it compares it (RFC 3920 nodeprep: some invisible
// characters removed, compatibility forms unfolded, case folded fully):
// "ＡＬＩＣＥ", "Alice" and "alice" are one account, "Weiß" is "weiss". The
// unit database compares names in its own collation, which knows only the
// simpler case pairs. Whoever sets an account's password or tells members
// apart by name compares the folded forms.
//
// folded() follows the server's mapping with this Qt's Unicode tables, which
// are newer than the server's: a character the server does not know yet it
// leaves alone, while folded() may map it, so two names the server keeps
// apart may fold alike here; never the other way round for the characters
// both know. Names the server does not take at all (prohibited characters)
// are not recognised here: the server refuses those itself.
namespace XmppName {

QString folded(const QString &strName);
bool sameAccount(const QString &strOne, const QString &strOther);

} // namespace XmppName

#endif
