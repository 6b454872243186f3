/*
 * Runs a rewarded-ad package as a coroutine and publishes its progress through guarded setters.
 * The QML entry point checks the package name and starts runAndReport, which awaits the run and
 * then emits runFinished. The run checks the daily count and loops waitUntilReady and showAd until
 * the package is done or an ad fails. It records each reward, credits the completed ads, and can
 * queue a connect on the home view model after a pause. m_runInProgress blocks a second run, and
 * m_runShown, cleared by reset(), makes every setter drop changes from a run the screen no longer
 * shows.
 */
#include "viewmodels/AdMenuViewModel.h"

#include "models/Haptics.h"
#include "platform/Clock.h"
#include "services/AdManager.h"
#include "services/TimeManager.h"

#include <QPointer>
#include <QVariantMap>

AdMenuViewModel::AdMenuViewModel(QObject* parent)
    : AdMenuViewModel(AdManager::shared(), TimeManager::shared(), parent)
{
}

AdMenuViewModel::AdMenuViewModel(AdManager& adManager, TimeManager& timeManager, QObject* parent)
    : QObject(parent), m_adManager(adManager), m_timeManager(timeManager)
{
}

QVariantList AdMenuViewModel::tiers() const
{
    QVariantList list;
    // One map per package, in kAllTimeTiers order.
    for (TimeTier tier : kAllTimeTiers)
        list.append(QVariantMap{{QStringLiteral("id"), rawValue(tier)},
                                {QStringLiteral("adsRequired"), adsRequired(tier)},
                                {QStringLiteral("rewardSeconds"), rewardSeconds(tier)},
                                {QStringLiteral("minutesPerAd"), minutesPerAd(tier)}});
    return list;
}

void AdMenuViewModel::reset()
{
    // These setters run before m_runShown is cleared because publishes() must still allow them.
    // Otherwise a reset during a run would leave that run's last values on screen.
    setIsWatchingAds(false);
    setCurrentAdIndex(0);
    setCompletedAds(0);
    setShowSuccess(false);
    setEarnedTimeDisplay(QString());
    setErrorMessage(std::nullopt);
    setIsPreloading(false);
    m_runShown = false;
}

bool AdMenuViewModel::watchRewardedAds(const QString& tier, HomeViewModel* homeViewModel)
{
    const std::optional<TimeTier> package = timeTierFromRawValue(tier);
    // The refusal happens before any coroutine starts, so the caller gets false and no runFinished
    // follows.
    if (!package || m_runInProgress)
        return false;
    std::optional<ServerModel> server = homeViewModel ? homeViewModel->selectedServer() : std::nullopt;
    // The task is started and not awaited here; runFinished reports its end.
    runAndReport(*package, std::move(server), homeViewModel);
    return true;
}

QCoro::Task<> AdMenuViewModel::runAndReport(TimeTier tier, std::optional<ServerModel> server,
                                            HomeViewModel* homeViewModel)
{
    // The object can be destroyed during the awaited run, so the signal is sent only if it still
    // exists.
    QPointer<AdMenuViewModel> self(this);
    co_await watchRewardedAds(tier, std::move(server), homeViewModel);
    if (self)
        emit runFinished();
}

QCoro::Task<> AdMenuViewModel::watchRewardedAds(TimeTier tier, std::optional<ServerModel> server,
                                                HomeViewModel* homeViewModel)
{
    // One package at a time: a second run would replace the first one's pending ad. reset() clears what
    // the screen shows, not the run: a screen closed during the pause before the connect and opened
    // again must not start a run beside the one still going.
    if (m_runInProgress)
        co_return;
    QPointer<AdMenuViewModel> self(this);
    QPointer<HomeViewModel> home(homeViewModel);

    const qint64 count = m_timeManager.dailyAdCount();
    // A count of 20 or more is refused; with kDailyLimit 20, a count of 19 still allows one more
    // ad.
    if (count > kDailyLimit - 1) {
        setErrorMessage(kDailyLimitCode);
        co_return;
    }
    // Only as many ads as the day has left: a count of 18 on a five-ad package gives adsNeeded 2.
    const int adsNeeded = int(std::min<qint64>(kDailyLimit - count, adsRequired(tier)));

    m_runInProgress = true;
    m_runShown = true;
    setIsWatchingAds(true);
    setCurrentAdIndex(0);
    setCompletedAds(0);
    setErrorMessage(std::nullopt);
    setShowSuccess(false);
    // index is 1-based and is published before the first wait, so the first ad is current while it
    // preloads.
    int index = 1;
    int completed = 0; // the run's own count: a reset shows none, the credit counts them all
    setCurrentAdIndex(index);
    setIsPreloading(true);

    while (true) {
        const bool ready = co_await m_adManager.waitUntilReady();
        // After each await the object may be gone, and its members must not be touched then.
        if (!self)
            co_return;
        setIsPreloading(false);
        if (!ready) {
            setErrorMessage(kAdLoadFailedCode);
            break;
        }
        const bool rewarded = co_await m_adManager.showAd();
        if (!self)
            co_return;
        // An unrewarded ad ends the run without an error; ads already rewarded still count toward
        // the credit below.
        if (!rewarded)
            break;
        setCompletedAds(++completed);
        // Each rewarded ad is recorded at once, so the daily count holds even if the run is cut
        // short later.
        recordRewardedAd();
        playSuccessFeedback();
        if (index >= adsNeeded)
            break;
        ++index;
        setCurrentAdIndex(index);
        setIsPreloading(true);
    }

    // Any rewarded ad earns credit, even when the run ended on a load failure.
    if (completed >= 1) {
        const int earned = earnedSeconds(tier, completed);
        m_timeManager.addEarnedCredit(earned);
        setEarnedTimeDisplay(earnedTimeText(earned));
        setShowSuccess(true);
        playSuccessFeedback();
        if (server) {
            // The connect waits kConnectPause after the success state is set, and the object is
            // checked again afterward.
            co_await platform::Clock::current().sleep(kConnectPause);
            if (!self)
                co_return;
            // The connect runs on its own; the run does not wait for the tunnel. Under the update gate
            // nothing could stop it, so the credit stays unspent instead.
            QMetaObject::invokeMethod(
                this,
                [this, home] {
                    // Both checks run when the queued call is handled, so a home view model
                    // destroyed, or a gate raised, during the queue delay still stops the connect.
                    if (home && !m_updateGateShown)
                        home->connect();
                },
                Qt::QueuedConnection);
        }
    }
    // Reached by every run that got past the daily-limit check while the object still exists, so
    // the next run can start.
    m_runInProgress = false;
    setIsWatchingAds(false);
}

void AdMenuViewModel::recordRewardedAd()
{
    const qint64 count = m_timeManager.dailyAdCount();
    // The stored count goes up by one from its current value, and the date key is stamped with
    // today.
    m_timeManager.keychainWrite(TimeManager::kDailyAdCountKey, QString::number(count + 1));
    m_timeManager.keychainWrite(TimeManager::kDailyAdDateKey, m_timeManager.todayString());
}

int AdMenuViewModel::earnedSeconds(TimeTier tier, int completedAds)
{
    // A full package earns its fixed reward, and a shorter run pays per ad: with adsRequired 3,
    // two ads give 2 × kSecondsPerCutShortAd.
    if (completedAds >= adsRequired(tier))
        return rewardSeconds(tier);
    return completedAds * kSecondsPerCutShortAd;
}

QString AdMenuViewModel::earnedTimeText(int seconds)
{
    // Minutes are truncated: 90 seconds shows "1 MIN", 5400 shows "1H 30M" and 7200 shows "2H".
    const int minutes = seconds / 60;
    if (seconds < 3600)
        return QStringLiteral("%1 MIN").arg(minutes);
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    return rest != 0 ? QStringLiteral("%1H %2M").arg(hours).arg(rest) : QStringLiteral("%1H").arg(hours);
}

void AdMenuViewModel::playSuccessFeedback()
{
    Haptics::shared().notificationGen().notificationOccurred(platform::NotificationFeedbackType::Success);
}

void AdMenuViewModel::setSelectedTier(TimeTier tier)
{
    if (m_selectedTier == tier)
        return;
    m_selectedTier = tier;
    emit selectedTierChanged();
}

void AdMenuViewModel::setSelectedTierName(const QString& name)
{
    if (const auto tier = timeTierFromRawValue(name))
        setSelectedTier(*tier);
}

void AdMenuViewModel::setIsWatchingAds(bool value)
{
    // Each published setter does nothing while a reset run is still going or when the value is
    // unchanged, so no signal fires in either case.
    if (!publishes() || m_isWatchingAds == value)
        return;
    m_isWatchingAds = value;
    emit isWatchingAdsChanged();
}

void AdMenuViewModel::setCurrentAdIndex(int value)
{
    if (!publishes() || m_currentAdIndex == value)
        return;
    m_currentAdIndex = value;
    emit currentAdIndexChanged();
}

void AdMenuViewModel::setCompletedAds(int value)
{
    if (!publishes() || m_completedAds == value)
        return;
    m_completedAds = value;
    emit completedAdsChanged();
}

void AdMenuViewModel::setShowSuccess(bool value)
{
    if (!publishes() || m_showSuccess == value)
        return;
    m_showSuccess = value;
    emit showSuccessChanged();
}

void AdMenuViewModel::setEarnedTimeDisplay(const QString& value)
{
    if (!publishes() || m_earnedTimeDisplay == value)
        return;
    m_earnedTimeDisplay = value;
    emit earnedTimeDisplayChanged();
}

void AdMenuViewModel::setErrorMessage(const std::optional<QString>& value)
{
    if (!publishes() || m_errorMessage == value)
        return;
    m_errorMessage = value;
    emit errorMessageChanged();
}

void AdMenuViewModel::setIsPreloading(bool value)
{
    if (!publishes() || m_isPreloading == value)
        return;
    m_isPreloading = value;
    emit isPreloadingChanged();
}
