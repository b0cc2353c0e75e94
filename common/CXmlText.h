#ifndef CXMLTEXT_H
#define CXMLTEXT_H

#include <QString>

// Text going into a record or stanza we write: the markup characters of
// outside text (user names, passwords, file names) must not change the
// record's structure.
namespace XmlText {

QString escaped(const QString &strText);

} // namespace XmlText

#endif
