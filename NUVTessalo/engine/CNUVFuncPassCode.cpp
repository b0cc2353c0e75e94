// The pairing pass code. Kept in a file of its own: the code is a secret
// that a peer must type, so it comes from the system's random source, not
// from a generator seeded with the clock (two codes drawn in one second
// would otherwise repeat, and the seed is guessable).
#include "CNUVFunc.h"

#include <QRandomGenerator>

QString CNUVFunc::RandomeNumber()
{
    // 25 letters: "O" is left out so that it is never taken for a zero, and
    // the digits start at 1.
    static const QString strLetters = QStringLiteral("ABCDEFGHIJKLMNPQRSTUVWXYZ");
    QRandomGenerator *pRandom = QRandomGenerator::system();

    QString strCode;
    strCode.reserve(4);
    for (int n = 0; n < 4; ++n) {
        if (pRandom->bounded(2) == 1)
            strCode += QChar(QLatin1Char('1').unicode() + pRandom->bounded(9));
        else
            strCode += strLetters.at(int(pRandom->bounded(quint32(strLetters.size()))));
    }
    return strCode;
}
