/*
 * Backs the home screen. It loads the server list behind an Auto entry, starts a connection to the
 * chosen server, and probes latencies. It also mirrors the VPN status into connected and
 * connecting flags, a connection clock and a countdown of remaining credit. Status values and
 * every timer tick arrive through queued calls, and generation counters make ticks from stopped
 * timers do nothing. Going to the background charges the credit used so far, saves it and arms a
 * deadline that disconnects when the credit is gone. Coming back brings credit, flags and timers
 * in line with the tunnel's current status.
 */
#include "viewmodels/HomeViewModel.h"

#include "models/Haptics.h"
#include "platform/AppGroupContainer.h"
#include "platform/AppLifecycle.h"
#include "platform/Clock.h"
#include "platform/Feedback.h"
#include "platform/UserDefaults.h"
#include "services/LatencyProbe.h"
#include "services/SubscriptionService.h"
#include "services/TimeManager.h"
#include "services/VPNManager.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

using platform::vpn::VPNStatus;

namespace {

// Whether the tunnel was up, written on each connected or disconnected status.
const QString kWasConnectedKey = QStringLiteral("vpn_was_connected");
// The connection start in seconds since the epoch, stored so the clock can resume after a
// relaunch.
const QString kStartDateKey = QStringLiteral("vpn_connection_start_date");
// Keys in the app group suite that the extension writes when it switches server.
const QString kLastServerChangeKey = QStringLiteral("lastServerChangeTimestamp");
const QString kActiveServerIndexKey = QStringLiteral("activeServerIndex");

constexpr int kOneSecondMs = 1000;
constexpr int kFiveSecondsMs = 5000;

QDateTime now() {
    return platform::Clock::current().now();
}

// Milliseconds to seconds, so a start 1500 ms ago gives 1.5.
double secondsSince(const QDateTime& start) {
    return start.msecsTo(now()) / 1000.0;
}

// Reasserting counts as up for charging time away and for resuming the clock.
bool isUp(VPNStatus status) {
    return status == VPNStatus::Connected || status == VPNStatus::Reasserting;
}

} // namespace

HomeViewModel::HomeViewModel(QObject* parent)
    : HomeViewModel(VPNManager::shared(), TimeManager::shared(), SubscriptionService::shared(), parent) {}

HomeViewModel::HomeViewModel(VPNManager& vpnManager, TimeManager& timeManager,
                             SubscriptionService& subscriptions, QObject* parent)
    : QObject(parent), m_serverListModel(new ServerListModel(this)), m_vpnManager(vpnManager),
      m_timeManager(timeManager), m_subscriptions(subscriptions) {
    // The rows follow the published list: a latency result changes one row's data, nothing is rebuilt.
    QObject::connect(this, &HomeViewModel::serversChanged, m_serverListModel,
                     [this] { m_serverListModel->setServers(m_servers); });
    // The credit store's changes are forwarded as this object's own signal.
    QObject::connect(&m_timeManager, &TimeManager::remainingTimeChanged, this,
                     &HomeViewModel::remainingTimeChanged);

    // The start-up task runs once the constructor has returned.
    QMetaObject::invokeMethod(
        this, [this] { startUp(); }, Qt::QueuedConnection);
    // The start-up call was queued first, so it runs before the status deliveries queued here.
    bindVPNManager();
    observeAppLifecycle();
}

HomeViewModel::~HomeViewModel() = default;

QCoro::Task<> HomeViewModel::startUp() {
    QPointer<HomeViewModel> self(this);
    // Pinging starts only after the first fetch ends, so the first round probes the fetched list.
    co_await fetchServers();
    if (self)
        startPingTimer();
}

void HomeViewModel::bindVPNManager() {
    // Each value is handed on asynchronously, the one current now included, like a subscription to a
    // published value; the value is taken when it is published, not when it is handled.
    const auto deliverStatus = [this](VPNStatus status) {
        // status is captured by value, so a burst of changes arrives in order, each with its own
        // value.
        QMetaObject::invokeMethod(
            this, [this, status] { handleVPNStatus(status); }, Qt::QueuedConnection);
    };
    const auto deliverError = [this](std::optional<QString> message) {
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                m_vpnErrorMessage = message;
                emit vpnErrorMessageChanged();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(&m_vpnManager, &VPNManager::statusChanged, this, deliverStatus);
    // The message is read when the signal fires, not when the queued call runs.
    QObject::connect(&m_vpnManager, &VPNManager::lastErrorMessageChanged, this,
                     [this, deliverError] { deliverError(m_vpnManager.lastErrorMessage()); });
    // The values current now are delivered too, so the screen starts in step with the tunnel.
    deliverStatus(m_vpnManager.status());
    deliverError(m_vpnManager.lastErrorMessage());
}

void HomeViewModel::observeAppLifecycle() {
    auto& lifecycle = platform::AppLifecycle::shared();
    QObject::connect(&lifecycle, &platform::AppLifecycle::willResignActive, this,
                     &HomeViewModel::appWillResignActive);
    QObject::connect(&lifecycle, &platform::AppLifecycle::didBecomeActive, this,
                     &HomeViewModel::appDidBecomeActive);
}

// ---- servers and selection ----

QVariantList HomeViewModel::serversVariant() const {
    QVariantList list;
    list.reserve(m_servers.size());
    for (const ServerModel& server : m_servers)
        list.append(QVariant::fromValue(server));
    return list;
}

QVariant HomeViewModel::selectedServerVariant() const {
    return m_selectedServer ? QVariant::fromValue(*m_selectedServer) : QVariant();
}

void HomeViewModel::setSelectedServerVariant(const QVariant& value) {
    // Accepts a server entry or an empty value; anything else only logs a warning and keeps the
    // selection.
    if (value.metaType() == QMetaType::fromType<ServerModel>())
        setSelectedServer(value.value<ServerModel>());
    else if (!value.isValid() || value.isNull())
        setSelectedServer(std::nullopt);
    else
        qWarning("HomeViewModel: selectedServer takes a server entry or null");
}

void HomeViewModel::setSelectedServer(std::optional<ServerModel> server) {
    // There is no equality check, so each call announces a change, even for the same server.
    m_selectedServer = std::move(server);
    emit selectedServerChanged();
}

void HomeViewModel::selectServer(int index) {
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < m_servers.size())
        setSelectedServer(m_servers.at(index));
}

void HomeViewModel::setServerPing(int index, int ping) {
    // Expects a valid index; pingAllServers checks it before calling.
    m_servers[index].setPing(ping);
    emit serversChanged();
}

double HomeViewModel::remainingTime() const {
    return m_timeManager.remainingTime();
}

QCoro::Task<> HomeViewModel::fetchServers() {
    QPointer<HomeViewModel> self(this);
    SubscriptionService* subscriptions = &m_subscriptions;
    QList<ServerModel> fetched;
    std::optional<QString> failure;
    try {
        fetched = co_await subscriptions->fetchServers();
    } catch (const std::exception& error) {
        // A failure becomes a message and leaves the current list and selection untouched.
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        m_serverErrorMessage = QStringLiteral("Failed to fetch servers: ") + *failure;
        emit serverErrorMessageChanged();
        co_return;
    }
    // Auto is always row 0, matching the index numbering read in serverChangeTick.
    m_servers = QList<ServerModel>{ServerModel::autoEntry()} + fetched;
    emit serversChanged();
    // A fresh list selects Auto.
    setSelectedServer(m_servers.first());
    // Only the fetched servers are written, without the Auto entry.
    m_subscriptions.writeServersFile(fetched);
}

// ---- connecting ----

void HomeViewModel::toggleConnection() {
    // A disconnect runs at once, but a connect is queued and starts on a later event-loop pass.
    if (m_isConnected) {
        m_vpnManager.disconnect();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { connect(); }, Qt::QueuedConnection);
}

QCoro::Task<> HomeViewModel::connect() {
    if (!m_selectedServer)
        co_return;
    QPointer<HomeViewModel> self(this);
    SubscriptionService* subscriptions = &m_subscriptions;
    // The selection is copied before any await, since it may change while the relay or best server
    // is being chosen.
    const ServerModel selected = *m_selectedServer;
    std::optional<ServerModel> target;
    if (!selected.isAuto()) {
        const QString address = co_await subscriptions->bestRelayAddress(selected);
        // The entry is kept as it is when the best relay is its own address; otherwise a copy with
        // the new address is used.
        target = address == selected.relayAddress() ? selected : selected.withRelayAddress(address);
    } else {
        // Auto chooses among every real server; if the service finds none, target stays empty and
        // nothing connects.
        QList<ServerModel> candidates;
        for (const ServerModel& server : std::as_const(m_servers))
            if (!server.isAuto())
                candidates.append(server);
        target = co_await subscriptions->bestServer(candidates);
    }
    // Stops if this object went away during the await or if no target was found.
    if (!self || !target)
        co_return;
    // The tunnel start runs on its own; if the controller is gone by then, nothing happens.
    VPNManager* vpn = &m_vpnManager;
    QMetaObject::invokeMethod(
        vpn, [vpn, server = *target] { vpn->connect(server); }, Qt::QueuedConnection);
}

// ---- latency probe ----

std::optional<std::pair<QString, quint16>> HomeViewModel::probeTarget(const QString& relayAddress) {
    const QStringList pieces = relayAddress.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    QStringView digits = pieces.at(1);
    bool negative = false;
    // One sign is allowed: "+443" is 443 and "-0" is 0, and any other negative value is refused.
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // The check after each digit stops long digit strings before they overflow and refuses
        // 65536.
        if (value > 65535)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return std::make_pair(pieces.at(0), quint16(value));
}

void HomeViewModel::startPingTimer() {
    // A restart drops the old timer first, so only one ping timer runs.
    invalidate(m_pingTimer);
    m_pingTimer =
        makeRepeatingTimer(QStringLiteral("pingTimer"), kFiveSecondsMs, [this] { pingAllServers(); });
    // The first round runs right away rather than after the first five seconds.
    QMetaObject::invokeMethod(
        this, [this] { pingAllServers(); }, Qt::QueuedConnection);
}

QCoro::Task<> HomeViewModel::pingAllServers() {
    QPointer<HomeViewModel> self(this);
    // count is taken once, and the loop also checks the current size because the list can shrink
    // during a probe.
    const qsizetype count = m_servers.size();
    for (qsizetype i = 0; i < count && i < m_servers.size(); ++i) {
        const ServerModel& entry = m_servers.at(i);
        if (entry.isAuto())
            continue;
        const QString relay = entry.relayAddress();
        const auto target = probeTarget(relay);
        if (!target)
            continue;
        // Probes run one after another, so a round takes the sum of their times.
        const int ms = co_await LatencyProbe::tcpPing(target->first, target->second);
        if (!self)
            co_return;
        // The list may have changed while the probe ran: keep the result only for the same endpoint.
        if (i < m_servers.size() && m_servers.at(i).relayAddress() == relay)
            setServerPing(int(i), ms);
    }
}

// ---- status ----

void HomeViewModel::setConnectionFlags(bool connected, bool connecting) {
    // Both fields take their values before either change is announced, so an observer never sees the
    // pair connected and connecting at once.
    m_isConnected = connected;
    m_isConnecting = connecting;
    emit isConnectedChanged();
    emit isConnectingChanged();
}

void HomeViewModel::setConnectionDuration(double value) {
    // Announced on every call, even when the value is unchanged.
    m_connectionDuration = value;
    emit connectionDurationChanged();
}

void HomeViewModel::handleVPNStatus(VPNStatus status) {
    switch (status) {
    case VPNStatus::Invalid:
    case VPNStatus::Disconnected:
        // Down: every timer stops, the clock returns to 0 and the credit is saved.
        setConnectionFlags(false, false);
        stopDurationTimer();
        stopCountdown();
        stopServerChangeMonitor();
        setConnectionDuration(0);
        platform::UserDefaults::standard().setValueLater(kWasConnectedKey, false);
        if (m_timeManager.chargingTimeAway()) {
            // The tunnel went down while the app was away: charge the time it was up before saving.
            m_timeManager.setChargingTimeAway(false);
            // The background deadline is no longer needed once the tunnel is down.
            invalidate(m_creditDeadlineTimer);
            m_timeManager.syncFromStorage(true);
        }
        m_timeManager.save();
        break;
    case VPNStatus::Connecting:
        // A start date means a session is already under way, so a reconnect within it leaves the
        // flags as they are.
        if (!m_connectionStartDate)
            setConnectionFlags(false, true);
        break;
    case VPNStatus::Connected:
        setConnectionFlags(true, false);
        // A Connected that follows Reasserting keeps the original start, so the clock is not reset
        // by it.
        if (!m_connectionStartDate)
            startDurationTimer();
        // The countdown restarts on each Connected; startCountdown drops any running countdown
        // first.
        startCountdown();
        startServerChangeMonitor();
        platform::UserDefaults::standard().setValueLater(kWasConnectedKey, true);
        break;
    case VPNStatus::Disconnecting:
        // Only the monitor stops here; the clock and countdown keep running until Disconnected
        // arrives.
        setConnectionFlags(false, false);
        stopServerChangeMonitor();
        break;
    case VPNStatus::Reasserting:
        // Reasserting changes nothing: the flags, clock and countdown carry on.
        break;
    }
}

// ---- timers ----

QTimer* HomeViewModel::makeRepeatingTimer(const QString& name, int intervalMs, std::function<void()> work) {
    auto* timer = new QTimer(this);
    timer->setObjectName(name);
    // PreciseTimer asks for millisecond accuracy, so the one-second ticks are not coarsened.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    // The timeout only posts the work, so it runs on a later pass. A tick posted just before the
    // timer is invalidated can still run, which the generation checks handle.
    QObject::connect(timer, &QTimer::timeout, this,
                     [this, work] { QMetaObject::invokeMethod(this, work, Qt::QueuedConnection); });
    timer->start();
    return timer;
}

void HomeViewModel::invalidate(QTimer*& timer) {
    if (!timer)
        return;
    timer->stop();
    timer->setObjectName(QString());
    timer->deleteLater();
    // The pointer is nulled through the reference, so later checks such as the ones in
    // appWillResignActive and startServerChangeMonitor see the timer as gone.
    timer = nullptr;
}

void HomeViewModel::storeConnectionStartDate() {
    // Stored as fractional seconds, the form restoreConnectionStartDate reads back.
    platform::UserDefaults::standard().setValueLater(kStartDateKey,
                                                     m_connectionStartDate->toMSecsSinceEpoch() / 1000.0);
}

void HomeViewModel::startDurationTimer() {
    m_connectionStartDate = now();
    setConnectionDuration(0);
    storeConnectionStartDate();
    restartDurationTicks();
}

void HomeViewModel::stopDurationTimer() {
    invalidate(m_timer);
    // Raising the generation turns any tick already posted into a no-op.
    ++m_durationGeneration;
    m_connectionStartDate.reset();
}

void HomeViewModel::resumeDurationTimer() {
    // The clock is brought up to date at once, before the first tick a second later.
    if (m_connectionStartDate)
        setConnectionDuration(secondsSince(*m_connectionStartDate));
    restartDurationTicks();
}

void HomeViewModel::restartDurationTicks() {
    invalidate(m_timer);
    // Each restart gets a new generation, so a tick posted by the previous timer fails the check
    // in durationTick.
    const qint64 generation = ++m_durationGeneration;
    m_timer = makeRepeatingTimer(QStringLiteral("durationTimer"), kOneSecondMs,
                                 [this, generation] { durationTick(generation); });
}

void HomeViewModel::durationTick(qint64 generation) {
    // Drops ticks from earlier timers, and ticks that arrive after the start date is cleared.
    if (generation != m_durationGeneration || !m_connectionStartDate)
        return;
    setConnectionDuration(secondsSince(*m_connectionStartDate));
}

void HomeViewModel::startCountdown() {
    stopCountdown();
    // stopCountdown has just raised the generation, and this timer's ticks carry the new value.
    const qint64 generation = m_countdownGeneration;
    // The moment up to which the countdown has ticked; appWillResignActive charges the time since
    // then.
    m_countdownChargedUntil = now();
    m_countdownTimer = makeRepeatingTimer(QStringLiteral("countdownTimer"), kOneSecondMs,
                                          [this, generation] { countdownTick(generation); });
}

void HomeViewModel::stopCountdown() {
    invalidate(m_countdownTimer);
    ++m_countdownGeneration;
    m_countdownChargedUntil.reset();
}

void HomeViewModel::countdownTick(qint64 generation) {
    if (generation != m_countdownGeneration)
        return;
    m_timeManager.tick();
    // Moves one second per tick. After three ticks from 10:00:00 it reads 10:00:03, and a resign
    // at 10:00:03.4 charges 0.4 seconds.
    if (m_countdownChargedUntil)
        m_countdownChargedUntil = m_countdownChargedUntil->addMSecs(kOneSecondMs);
    // Out of credit: the tunnel is disconnected and the countdown stopped, so no later tick
    // disconnects again.
    if (m_timeManager.remainingTime() <= 0) {
        runOutOfCredit();
        stopCountdown();
    }
}

void HomeViewModel::runOutOfCredit() {
    m_vpnManager.disconnect();
    Haptics::shared().notificationGen().notificationOccurred(platform::NotificationFeedbackType::Warning);
}

void HomeViewModel::chargeCredit(double seconds) {
    const double remaining = m_timeManager.remainingTime();
    // Never charges negative time or takes credit below 0: with 5 seconds remaining, a charge of 8
    // leaves 0.
    if (seconds > 0 && remaining > 0)
        m_timeManager.setRemainingTime(std::max(0.0, remaining - seconds));
}

void HomeViewModel::startServerChangeMonitor() {
    // The extension reports a switch as reasserting, then connected, and that connected status restarts
    // the monitor: let the running monitor take in the switch first, or the new baseline would hide it.
    if (m_serverChangeTimer)
        serverChangeTick();
    stopServerChangeMonitor();
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    // The timestamp present now is the baseline, so only later switches count; a missing suite
    // gives 0.
    m_lastKnownServerChangeTimestamp = shared ? shared->doubleForKey(kLastServerChangeKey) : 0.0;
    m_serverChangeTimer = makeRepeatingTimer(QStringLiteral("serverChangeTimer"), kFiveSecondsMs,
                                             [this] { serverChangeTick(); });
}

void HomeViewModel::stopServerChangeMonitor() {
    invalidate(m_serverChangeTimer);
}

void HomeViewModel::serverChangeTick() {
    // A fresh look at the suite each time: the extension writes it from its own process.
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    const double timestamp = shared ? shared->doubleForKey(kLastServerChangeKey) : 0.0;
    // The negated comparison stops both an equal timestamp and a missing suite's 0 here.
    if (!(timestamp > m_lastKnownServerChangeTimestamp))
        return;
    m_lastKnownServerChangeTimestamp = timestamp;
    // The extension's index counts the way this list does: 0 is Auto, k >= 1 the k-th server.
    const qint64 index = shared ? shared->integerForKey(kActiveServerIndexKey) : 0;
    // An index outside the list is ignored and the selection stays.
    if (index >= 0 && index < m_servers.size())
        setSelectedServer(m_servers.at(index));
}

// ---- app life cycle ----

void HomeViewModel::appWillResignActive() {
    // The seconds since the last countdown tick are charged before the countdown stops, so they
    // are not lost.
    if (m_countdownTimer && m_countdownChargedUntil)
        chargeCredit(secondsSince(*m_countdownChargedUntil));
    stopCountdown();
    invalidate(m_timer);
    // The clock's ticks stop but its start date is kept, so it resumes from the same start on
    // return.
    ++m_durationGeneration;
    m_timeManager.save();
    if (m_connectionStartDate)
        storeConnectionStartDate();
    // Time away is charged only if the tunnel is up now.
    m_timeManager.setChargingTimeAway(isUp(m_vpnManager.status()));
    armCreditDeadline();
}

void HomeViewModel::armCreditDeadline() {
    invalidate(m_creditDeadlineTimer);
    if (!m_timeManager.chargingTimeAway())
        return;
    const double remaining = std::max(0.0, m_timeManager.remainingTime());
    m_creditDeadlineTimer = new QTimer(this);
    m_creditDeadlineTimer->setObjectName(QStringLiteral("creditDeadlineTimer"));
    m_creditDeadlineTimer->setSingleShot(true);
    m_creditDeadlineTimer->setTimerType(Qt::PreciseTimer);
    // The remaining credit in milliseconds, capped at one day so it fits the int interval: 90.5
    // seconds left arms 90500 ms.
    m_creditDeadlineTimer->setInterval(int(std::ceil(std::min(remaining, 86400.0) * 1000.0)));
    QObject::connect(m_creditDeadlineTimer, &QTimer::timeout, this, [this] {
        // Posted like the repeating timers, so it runs on a later pass.
        QMetaObject::invokeMethod(this, [this] { creditDeadlineReached(); }, Qt::QueuedConnection);
    });
    m_creditDeadlineTimer->start();
}

void HomeViewModel::creditDeadlineReached() {
    // A return to the foreground or a drop of the tunnel may have turned charging off before this
    // runs.
    if (!m_timeManager.chargingTimeAway())
        return;
    // Charge the time away so far; the return to the foreground charges only what comes after this save.
    m_timeManager.syncFromStorage(true);
    if (m_timeManager.remainingTime() <= 0) {
        invalidate(m_creditDeadlineTimer);
        runOutOfCredit();
        return;
    }
    // Credit is left, so the deadline is rearmed for the new remaining time.
    armCreditDeadline();
}

void HomeViewModel::appDidBecomeActive() {
    const VPNStatus status = m_vpnManager.status();
    // Charging for time away ends, and its deadline is dropped, before the credit is synced with
    // whether the tunnel is up.
    m_timeManager.setChargingTimeAway(false);
    invalidate(m_creditDeadlineTimer);
    m_timeManager.syncFromStorage(isUp(status));
    if (isUp(status)) {
        setConnectionFlags(true, false);
        // After a relaunch the start is read back from storage; if none was stored, the duration
        // is not set from it.
        if (!m_connectionStartDate)
            restoreConnectionStartDate();
        if (m_connectionStartDate)
            setConnectionDuration(secondsSince(*m_connectionStartDate));
        // Credit used up while away: disconnect at once and start no timers.
        if (m_timeManager.remainingTime() <= 0) {
            runOutOfCredit();
            return;
        }
        resumeDurationTimer();
        startCountdown();
        startServerChangeMonitor();
    } else if (status == VPNStatus::Connecting) {
        // Connecting only sets the flags; no timer starts until Connected.
        setConnectionFlags(false, true);
    } else {
        setConnectionFlags(false, false);
        stopDurationTimer();
        stopCountdown();
        stopServerChangeMonitor();
        setConnectionDuration(0);
        m_connectionStartDate.reset();
        // The stored start is removed so a later relaunch does not resume an old session.
        platform::UserDefaults::standard().removeObjectLater(kStartDateKey);
    }
}

void HomeViewModel::restoreConnectionStartDate() {
    const double stored = platform::UserDefaults::standard().doubleForKey(kStartDateKey);
    // 0 means nothing was stored; a stored 12.5 gives 12500 ms since the epoch, in UTC.
    if (stored > 0)
        m_connectionStartDate = QDateTime::fromMSecsSinceEpoch(qRound64(stored * 1000.0), Qt::UTC);
}

QString HomeViewModel::formatDuration(double seconds) {
    // Truncated, not rounded: 3725.9 gives "01:02:05". Hours do not wrap, so 100000 seconds shows
    // "27:46:40".
    const qint64 n = qint64(std::trunc(seconds));
    const qint64 hours = n / 3600;
    const qint64 minutes = n / 60 - hours * 60;
    const qint64 secs = n % 60;
    return QString::asprintf("%02lld:%02lld:%02lld", hours, minutes, secs);
}
