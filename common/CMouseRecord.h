#ifndef CMOUSERECORD_H
#define CMOUSERECORD_H

#include <QString>

// Writer of the pointer record the clients send to the pointer server
// (TCP 9989), which CMouseParser reads there:
//   <CMD><T>type</T><K>key</K><X>x</X><Y>y</Y><N>name</N></CMD>
// padded with "-" up to RecordLength characters. Coordinates in general
// notation with at most six significant digits; the type and the name
// escaped with XmlText::escaped, so that markup in a name reaches the
// server's reader as text.
namespace MouseRecord {

enum { RecordLength = 65 };

QString serialize(const QString &strType, const QString &strName, int nKey, double x, double y);

} // namespace MouseRecord

#endif
