#include "services/LatencyProbe.h"

namespace LatencyProbe {

QCoro::Task<int> tcpPing(QString, quint16) { co_return kUnreachable; }

int millisecondsFrom(qint64 elapsedNanoseconds) { return qMax<qint64>(1, elapsedNanoseconds / 1'000'000); }

bool OneShotResult::answer(int value)
{
    if (m_answered.exchange(true))
        return false;
    m_value = value;
    emit answered(value);
    return true;
}

} // namespace LatencyProbe
