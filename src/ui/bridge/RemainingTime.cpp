#include "RemainingTime.h"

#include <cmath>
#include <limits>

QString RemainingTime::format(double seconds)
{
    // NaN reads as nothing left; the cap keeps the cast defined for absurd values.
    constexpr double cap = double(std::numeric_limits<qint32>::max()) * 3600;
    const qint64 whole = (std::isnan(seconds) || seconds <= 0) ? 0 : qint64(std::trunc(std::min(seconds, cap)));
    return QString::asprintf("%02lld:%02lld:%02lld", whole / 3600, whole % 3600 / 60, whole % 60);
}

RemainingTime::Level RemainingTime::level(double seconds)
{
    if (seconds < kCriticalBelow)
        return Critical;
    if (seconds < kLowBelow)
        return Low;
    return Normal;
}
