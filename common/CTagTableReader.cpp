#include "CTagTableReader.h"

void TagTableReader::read(QXmlStreamReader &oReader, const QStringList &lstTags, int &nPos,
                          const StoreFn &fnStore)
{
    while (!oReader.atEnd() && !oReader.hasError()) {
        if (oReader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (nPos >= lstTags.size())
            continue;   // past the table: ignored, but still read through
        if (nPos >= 1 && oReader.name() == lstTags.at(nPos)) {
            // Children of a matched element belong to its text, so they
            // are consumed here and do not count as start elements.
            const QString strText = oReader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!oReader.hasError())
                fnStore(nPos, strText);
        }
        ++nPos;
    }
}
