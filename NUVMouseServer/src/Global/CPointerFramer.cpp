/*
 * Cuts complete records out of a growing byte buffer. append() adds what was read, and next() is
 * then called until it returns false; what remains waits for more bytes or for takePending().
 */
#include "CPointerFramer.h"

namespace {

const char sacStart[] = "<CMD";
const char sacEnd[] = "</CMD>";

bool isFiller(char c)
{
    return c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == '\f'
        || c == '\v';
}

} // namespace

void CPointerFramer::append(const QByteArray &baData)
{
    mbaBuffer.append(baData);
}

void CPointerFramer::dropFiller()
{
    int n = 0;
    while (n < mbaBuffer.size() && isFiller(mbaBuffer.at(n)))
        ++n;
    if (n > 0)
        mbaBuffer.remove(0, n);
}

bool CPointerFramer::next(Kind &eKind, QByteArray &baPiece)
{
    dropFiller();
    if (mbaBuffer.isEmpty())
        return false;

    const bool bAtStart = mbaBuffer.startsWith(sacStart);
    // At a record start the search begins at 1 so that it finds the following start, not this one.
    // In "<CMD1<CMD>a</CMD>" that is 5, before the end tag at 11, so "<CMD1" is handed out as a
    // fragment and the record follows on the next call.
    const int nNextStart = mbaBuffer.indexOf(sacStart, bAtStart ? 1 : 0);
    const int nEnd = bAtStart ? mbaBuffer.indexOf(sacEnd) : -1;
    int nLength = -1;
    if (nEnd >= 0 && (nNextStart < 0 || nEnd < nNextStart)) {
        eKind = Record;
        // sizeof counts the closing NUL, hence the -1.
        nLength = nEnd + int(sizeof sacEnd) - 1;
    } else if (nNextStart > 0) {
        eKind = Fragment;
        nLength = nNextStart;
    } else if (mbaBuffer.size() > snMaxRecordBytes) {
        eKind = Fragment;
        nLength = mbaBuffer.size();
    }
    if (nLength < 0)
        return false;
    baPiece = mbaBuffer.left(nLength);
    mbaBuffer.remove(0, nLength);
    return true;
}

bool CPointerFramer::hasPending()
{
    dropFiller();
    return !mbaBuffer.isEmpty();
}

QByteArray CPointerFramer::takePending()
{
    dropFiller();
    QByteArray baPiece;
    baPiece.swap(mbaBuffer);
    return baPiece;
}
