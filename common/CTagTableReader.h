#ifndef CTAGTABLEREADER_H
#define CTAGTABLEREADER_H

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>

// The reading rule of the tag-table record readers (the client's and the
// pointer server's). A record's elements are found by position in a fixed
// tag table, not by name:
//
//  - every start element counts, at any depth, and moves the position p on
//    by one, whether its name matched or not;
//  - a start element whose name equals table entry p (exactly, case-sensitive)
//    with p >= 1 has its text read (up to its end tag) and stored under p;
//  - entry 0 is the document's root: compared, never stored;
//  - start elements past the end of the table are ignored.
//
// So a missing or extra element shifts every later one off its entry and
// they are dropped; an unmatched element's children count as the next start
// elements. Reading stops at the end of the text or at the first error
// (malformed text, a second document in the same text); whatever was stored
// before stays.
namespace TagTableReader {

using StoreFn = std::function<void(int nIndex, const QString &strText)>;

// Reads from the reader's current token on, with the position held in nPos.
void read(QXmlStreamReader &oReader, const QStringList &lstTags, int &nPos, const StoreFn &fnStore);

} // namespace TagTableReader

#endif
