#include "services/TimeManager.h"

TimeManager& TimeManager::shared()
{
    static auto* instance = new TimeManager;
    return *instance;
}

TimeManager::TimeManager(QObject* parent) : QObject(parent) {}

void TimeManager::setRemainingTime(double seconds)
{
    if (seconds == m_remainingTime)
        return;
    m_remainingTime = seconds;
    emit remainingTimeChanged(m_remainingTime);
}

void TimeManager::save() {}
void TimeManager::tick() {}
void TimeManager::syncFromStorage(bool) {}
bool TimeManager::isTunnelActive() const { return false; }
QString TimeManager::todayString() const { return {}; }
qint64 TimeManager::dailyAdCount() { return 0; }
std::optional<QString> TimeManager::keychainRead(const QString&) const { return std::nullopt; }
void TimeManager::keychainWrite(const QString&, const QString&) {}
QString TimeManager::doubleText(double value) { return QString::number(value); }
std::optional<double> TimeManager::parseDouble(const QString&) { return std::nullopt; }
void TimeManager::loadState() {}
void TimeManager::observeResignActive() {}
