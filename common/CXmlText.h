#ifndef CXMLTEXT_H
#define CXMLTEXT_H

#include <QString>

// Text going into a record or stanza we write: the markup characters of
// outside text (user names, passwords, file names) must not change the
// record's structure.
namespace XmlText {

// Markup characters become entity references and CR a character
// reference: a parser turns a literal CR (or CR LF) into LF, a reference
// comes back as CR.
QString escaped(const QString &strText);

// The smaller escape a DOM text node gets, which the control server's
// indented command record has always had on the wire: "&" and "<", ">"
// only where it would close "]]>", CR as "&#xd;". Quotes and other ">"
// stay as they are; a reader gives the same text back from either form.
QString escapedMinimal(const QString &strText);

// False when the text holds a character XML 1.0 cannot carry in any form
// (NUL and the other control characters but TAB, LF and CR, U+FFFE, U+FFFF,
// a lone surrogate): no escape makes a reader give such text back.
bool carriable(const QString &strText);

} // namespace XmlText

#endif
