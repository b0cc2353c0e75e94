#ifndef BENCHFIGURES_H
#define BENCHFIGURES_H

#include <QString>
#include <QVector>

#include <algorithm>

// What the bench programs print of a set of samples.
namespace BenchFigures {

inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const int n = v.size();
    return n == 0 ? 0 : n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// "min-max" with nDecimals decimals, "-" for no samples.
inline QString spread(QVector<double> v, int nDecimals)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? QStringLiteral("-")
                       : QStringLiteral("%1-%2").arg(v.first(), 0, 'f', nDecimals).arg(v.last(), 0, 'f', nDecimals);
}

} // namespace BenchFigures

#endif
