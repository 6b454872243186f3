#include "services/TimeManager.h"

#include "platform/AppGroupContainer.h"
#include "platform/AppLifecycle.h"
#include "platform/Clock.h"
#include "platform/Keychain.h"
#include "platform/StoredFile.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/TunnelHeartbeat.h"

#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

std::unique_ptr<platform::UserDefaults> sharedSuite() {
    return platform::UserDefaults::suite(platform::kAppGroup);
}

double nowSeconds() {
    return platform::Clock::current().nowSeconds();
}

bool isNumericKey(const QString& key) {
    return key == TimeManager::kRemainingTimeKey || key == TimeManager::kSavedAtKey;
}

// A stored credit: negative reads as 0, and more than a day's cap as the cap.
double boundedCredit(double stored) {
    return std::clamp(stored, 0.0, TimeManager::kMaxCredit);
}

std::optional<double> parsed(const std::optional<QString>& text) {
    return text ? TimeManager::parseDouble(*text) : std::nullopt;
}

} // namespace

TimeManager& TimeManager::shared() {
    static auto* instance = new TimeManager; // lives for the process
    return *instance;
}

TimeManager::TimeManager(QObject* parent) : QObject(parent) {
    loadState();
    observeResignActive();
}

void TimeManager::setRemainingTime(double seconds) {
    if (!std::isfinite(seconds) || seconds == m_remainingTime)
        return;
    m_remainingTime = seconds;
    emit remainingTimeChanged(m_remainingTime);
}

QString TimeManager::doubleText(double value) {
    char buffer[512]; // fixed notation of the largest double needs 309 digits
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, r.ptr - buffer);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> TimeManager::parseDouble(const QString& text) {
    QByteArray bytes = text.toUtf8();
    const char* first = bytes.constBegin();
    const char* last = bytes.constEnd();
    // A leading "+" is allowed, as long as a number follows it.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    double value = 0;
    const auto r = std::from_chars(first, last, value);
    if (first == last || r.ec != std::errc() || r.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> TimeManager::keychainRead(const QString& key) const {
    const auto item = platform::Keychain::read(kService, key);
    if (item.found()) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(item.data);
        if (utf8.hasError())
            return std::nullopt; // the keychain holds the item: no second look in the mirror
        return text;
    }
    const auto suite = sharedSuite();
    if (!suite)
        return std::nullopt;
    const QVariant value = suite->object(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return doubleText(value.toDouble());
    case QMetaType::QString:
        return value.toString();
    default:
        return std::nullopt;
    }
}

void TimeManager::keychainWrite(const QString& key, const QString& value) {
    // Queued for the writer thread: a save never waits for the disk or for the tunnel's hold on the
    // shared suite, and reads here see the new value at once.
    platform::Keychain::removeLater(kService, key);
    platform::Keychain::writeLater(kService, key, value.toUtf8());

    const auto suite = sharedSuite();
    if (!suite)
        return;
    if (isNumericKey(key)) {
        if (const auto number = parseDouble(value))
            suite->setValueLater(key, *number);
    } else {
        suite->setValueLater(key, value);
    }
    suite->synchronize();
}

void TimeManager::save() {
    keychainWrite(kRemainingTimeKey, doubleText(m_remainingTime));
    keychainWrite(kSavedAtKey, doubleText(nowSeconds()));
}

void TimeManager::addEarnedCredit(double seconds) {
    if (m_chargingTimeAway)
        syncFromStorage(true);
    setRemainingTime(std::min(m_remainingTime + seconds, kMaxCredit));
    save();
}

void TimeManager::tick() {
    if (m_remainingTime <= 0)
        return;
    setRemainingTime(m_remainingTime - 1);
    if (m_remainingTime < 0)
        setRemainingTime(0);
}

void TimeManager::loadState() {
    // What is stored decides the credit and is saved over: it is read as stored, however slow the disk.
    const platform::StoredFile::Patience patience;
    if (!keychainRead(kHasLaunchedKey)) {
        // The grant is stored before the launch mark, so being killed in between grants it again rather
        // than leaving a device marked as launched with no credit.
        setRemainingTime(kFirstLaunchGrant);
        save();
        keychainWrite(kHasLaunchedKey, QStringLiteral("true"));
        return;
    }

    std::optional<QString> creditText = keychainRead(kRemainingTimeKey);
    std::optional<QString> savedAtText = keychainRead(kSavedAtKey);
    // An unreadable keychain item does not fall back by itself; at start-up the mirror is asked too.
    if (!creditText || !savedAtText) {
        if (const auto suite = sharedSuite()) {
            if (!creditText && suite->contains(kRemainingTimeKey))
                creditText = doubleText(suite->doubleForKey(kRemainingTimeKey));
            if (!savedAtText && suite->contains(kSavedAtKey))
                savedAtText = doubleText(suite->doubleForKey(kSavedAtKey));
        }
    }
    const auto credit = parsed(creditText);
    const auto savedAt = parsed(savedAtText);
    if (!credit || !savedAt) {
        setRemainingTime(0);
        return;
    }

    const double elapsed = nowSeconds() - *savedAt;
    if (elapsed < 0) {
        // The clock is earlier than the last save: nothing can be trusted.
        setRemainingTime(0);
        save();
        return;
    }
    const double stored = boundedCredit(*credit);
    setRemainingTime(std::max(stored - tunnelSecondsSince(*savedAt, elapsed), 0.0));
    save();
}

double TimeManager::tunnelSecondsSince(double savedAt, double elapsed) const {
    if (isTunnelActive())
        return elapsed;
    if (!platform::UserDefaults::standard().boolForKey(kVpnWasConnectedKey))
        return 0;
    // The app last saw the VPN up, but no tunnel runs now: it ran until its last heartbeat, or until the
    // stop that it (or the VPN service in its place) recorded. With no trace of a tunnel at all, the whole
    // time away counts.
    const auto suite = sharedSuite();
    using platform::vpn::TunnelHeartbeat::kStoppedKey;
    if (!suite || (!suite->contains(kTunnelHeartbeatKey) && !suite->contains(kStoppedKey)))
        return elapsed;
    const double ranUntil = std::max(suite->doubleForKey(kTunnelHeartbeatKey), suite->doubleForKey(kStoppedKey));
    if (!std::isfinite(ranUntil))
        return elapsed;
    return std::clamp(ranUntil - savedAt, 0.0, elapsed);
}

void TimeManager::syncFromStorage(bool subtractElapsed) {
    const auto credit = parsed(keychainRead(kRemainingTimeKey));
    const auto savedAt = parsed(keychainRead(kSavedAtKey));
    if (!credit || !savedAt)
        return;
    const double elapsed = nowSeconds() - *savedAt;
    if (elapsed <= 0)
        return;
    const double stored = boundedCredit(*credit);
    setRemainingTime(subtractElapsed ? std::max(stored - elapsed, 0.0) : stored);
    save();
}

bool TimeManager::isTunnelActive() const {
    const auto suite = sharedSuite();
    if (!suite)
        return false;
    const double heartbeat = suite->doubleForKey(kTunnelHeartbeatKey);
    if (!std::isfinite(heartbeat) || heartbeat <= 0)
        return false;
    return nowSeconds() - heartbeat < kHeartbeatMaxAge;
}

QString TimeManager::todayString() const {
    return QLocale::c().toString(platform::Clock::current().now().toLocalTime(),
                                 QStringLiteral("yyyy-MM-dd"));
}

qint64 TimeManager::dailyAdCount() {
    const auto date = keychainRead(kDailyAdDateKey);
    const QString today = todayString();
    if (!date || *date != today) {
        keychainWrite(kDailyAdCountKey, QStringLiteral("0"));
        keychainWrite(kDailyAdDateKey, today);
        return 0;
    }
    const QString text = keychainRead(kDailyAdCountKey).value_or(QStringLiteral("0"));
    // An optional sign and decimal digits only; anything else, or an overflow, is 0.
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constBegin();
    const char* last = bytes.constEnd();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    qint64 count = 0;
    const auto r = std::from_chars(first, last, count);
    if (first == last || r.ec != std::errc() || r.ptr != last)
        return 0;
    return count;
}

void TimeManager::observeResignActive() {
    // `this` as the context: the connection goes away with the instance.
    connect(&platform::AppLifecycle::shared(), &platform::AppLifecycle::willResignActive, this,
            &TimeManager::save);
}
