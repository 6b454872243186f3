/*
 * Runs the static ad SDK over one process-wide SdkState. Each call checks initialization and kind,
 * brings the house-ad provider up to the clock through refresh(), and turns provider changes and
 * presenter events into delegate callbacks queued on a dispatcher object. A single-shot timer
 * re-runs refresh() at the provider's next change time, so loads and expiries reach the delegate
 * without a readiness test. Each show gets a new presentation number, and presenter events
 * carrying an older number, or arriving after Closed, are dropped.
 */
#include "platform/ads/AdSdk.h"

#include "platform/Clock.h"
#include "platform/Deployment.h"
#include "platform/LogText.h"

#include <QLoggingCategory>
#include <QObject>
#include <QTimer>
#include <limits>

Q_LOGGING_CATEGORY(lcAds, "braskvpn.ads")

namespace platform::ads {

namespace {

struct SdkState {
    int logLevel = 0;
    bool initialized = false;
    int kinds = 0;
    QString appKey;
    RewardedVideoDelegate* delegate = nullptr;
    HouseAdProvider provider;
    AdSdk::Counters counters;
    // The ad on screen: its number, whether it earned the reward, whether it has closed.
    quint64 presentation = 0;
    bool earned = false;
    // True while no ad is on screen, so presenter events are ignored until show() starts one.
    bool closed = true;
    // Callbacks are queued on this object; the wake-up delivers load results without a readiness test.
    // Both live for the process (made on first use, on the main thread).
    QObject* dispatcher = nullptr;
    QTimer* wakeUp = nullptr;
};

void refresh();

SdkState& state()
{
    static SdkState s;
    // Built on the first state() call and never deleted; the timer is parented to the dispatcher,
    // and its timeout runs refresh() in the dispatcher's context.
    if (!s.dispatcher) {
        s.dispatcher = new QObject;
        s.wakeUp = new QTimer(s.dispatcher);
        s.wakeUp->setSingleShot(true);
        QObject::connect(s.wakeUp, &QTimer::timeout, s.dispatcher, [] { refresh(); });
    }
    return s;
}

void log(const QString& event)
{
    if (state().logLevel > 0)
        qCDebug(lcAds).noquote() << logEscaped(event);
}

// Queues one callback; the delegate registered when it is delivered receives it.
void post(const char* name, std::function<void(RewardedVideoDelegate&)> callback)
{
    log(QStringLiteral("callback %1").arg(QLatin1String(name)));
    QMetaObject::invokeMethod(
        state().dispatcher,
        [callback = std::move(callback)] {
            // The delegate is looked up when the event is delivered, so a callback queued before
            // the delegate was cleared reaches nobody.
            if (RewardedVideoDelegate* delegate = state().delegate)
                callback(*delegate);
        },
        Qt::QueuedConnection);
}

bool serves(int adKind)
{
    const SdkState& s = state();
    // The kind must be exactly rewarded video and also set in the initialized mask: with kinds 16,
    // serves(16) is true; with kinds 0, or for any other adKind, it is false.
    return s.initialized && adKind == kAdKindRewardedVideo && (s.kinds & adKind);
}

void armWakeUp();

// Brings the provider up to the clock and sends what changed.
void refresh()
{
    // update() reports at most one change per call; a later change, such as an expiry, is picked
    // up by the timer armed below.
    switch (state().provider.update(Clock::current().now())) {
    case HouseAdProvider::Change::Loaded:
        post("loaded", [](RewardedVideoDelegate& d) { d.rewardedVideoDidLoad(false); });
        break;
    case HouseAdProvider::Change::FailedToLoad:
        post("failed to load", [](RewardedVideoDelegate& d) { d.rewardedVideoDidFailToLoad(); });
        break;
    case HouseAdProvider::Change::Expired:
        post("expired", [](RewardedVideoDelegate& d) { d.rewardedVideoDidExpire(); });
        break;
    case HouseAdProvider::Change::None:
        break;
    }
    armWakeUp();
}

void armWakeUp()
{
    SdkState& s = state();
    const auto at = s.provider.nextChangeAt();
    if (!at) {
        s.wakeUp->stop();
        return;
    }
    // A time already passed gives 0, so the timer fires at once. QTimer takes int milliseconds, so
    // longer waits are capped; an early wake-up finds no change and re-arms.
    const qint64 wait = std::max<qint64>(0, Clock::current().now().msecsTo(*at));
    s.wakeUp->start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void onPresenterEvent(quint64 presentation, AdPresenter::Event event)
{
    SdkState& s = state();
    // Drops events from an earlier show, from before a reset(), and anything after Closed.
    if (presentation != s.presentation || s.closed)
        return;
    const bool finishedFirst =
        s.provider.settings().callbackOrder == HouseAdSettings::CallbackOrder::FinishedThenDismiss;
    const auto finished = [] {
        post("finished", [](RewardedVideoDelegate& d) { d.rewardedVideoDidFinish(1.0, QStringLiteral("reward")); });
    };
    switch (event) {
    case AdPresenter::Event::Presented:
        post("presented", [](RewardedVideoDelegate& d) { d.rewardedVideoDidPresent(); });
        break;
    case AdPresenter::Event::Clicked:
        post("clicked", [](RewardedVideoDelegate& d) { d.rewardedVideoDidClick(); });
        break;
    case AdPresenter::Event::Completed:
        // A repeated Completed is ignored, so the reward is sent at most once per show.
        if (s.earned)
            break;
        s.earned = true;
        if (finishedFirst)
            finished();
        break;
    case AdPresenter::Event::Closed: {
        s.closed = true;
        // Captured by value, because the next show resets earned before this callback is
        // delivered.
        const bool watched = s.earned;
        post("will dismiss", [watched](RewardedVideoDelegate& d) { d.rewardedVideoWillDismiss(watched); });
        // With FinishedThenDismiss and a full watch the delegate gets presented, finished,
        // will-dismiss(true); with DismissThenFinished it gets presented, will-dismiss(true),
        // finished.
        if (watched && !finishedFirst)
            finished();
        break;
    }
    }
}

void failToPresent(const QString& error)
{
    post("failed to present", [error](RewardedVideoDelegate& d) { d.rewardedVideoDidFailToPresent(error); });
}

} // namespace

void AdSdk::setLogLevel(int level) { state().logLevel = level; }
int AdSdk::logLevel() { return state().logLevel; }

void AdSdk::initialize(const QString& appKey, int adKinds)
{
    SdkState& s = state();
    // An empty key leaves every earlier setting, including a previous initialization, as it was.
    if (appKey.isEmpty()) {
        log(QStringLiteral("initialize refused: no app key"));
        return;
    }
    s.appKey = appKey;
    s.kinds = adKinds;
    s.initialized = true;
    // Settings change only when the deployment has a "house_ads" object; otherwise the provider
    // keeps the settings it already has.
    const QJsonValue houseAds = Deployment::load().raw.value(QStringLiteral("house_ads"));
    if (houseAds.isObject())
        s.provider.setSettings(HouseAdSettings::fromJson(houseAds.toObject()));
    log(QStringLiteral("initialized for kinds %1").arg(adKinds));
}

bool AdSdk::isInitialized() { return state().initialized; }
int AdSdk::initializedKinds() { return state().kinds; }
QString AdSdk::appKey() { return state().appKey; }

void AdSdk::setRewardedVideoDelegate(RewardedVideoDelegate* delegate) { state().delegate = delegate; }
RewardedVideoDelegate* AdSdk::rewardedVideoDelegate() { return state().delegate; }

bool AdSdk::isLoaded(int adKind)
{
    // Counted before the checks, so refused calls count too.
    ++state().counters.readinessTests;
    if (!serves(adKind))
        return false;
    // Catching up first may queue a loaded or expired callback, and the answer matches the state
    // after it.
    refresh();
    return state().provider.hasReadyAd();
}

void AdSdk::cache(int adKind)
{
    ++state().counters.cacheRequests;
    if (!serves(adKind))
        return;
    refresh();
    // Ignored by the provider while an ad is loading or ready; armWakeUp() then schedules the end
    // of the load delay.
    state().provider.requestAd(Clock::current().now());
    log(QStringLiteral("cache request"));
    armWakeUp();
}

bool AdSdk::show(int adKind, AdPresenter* rootPresenter)
{
    SdkState& s = state();
    ++s.counters.showRequests;
    if (!serves(adKind) || !rootPresenter)
        return false;
    refresh();
    // Taking the ad leaves the provider idle, so the Fail paths below also use the ad up.
    const std::optional<HouseAd> ad = s.provider.takeReadyAd();
    if (!ad)
        return false;
    switch (s.provider.settings().presentation) {
    case HouseAdSettings::Presentation::Fail:
        failToPresent(QStringLiteral("The ad could not be presented."));
        // True because the show was started; its failure arrives through the delegate.
        return true;
    case HouseAdSettings::Presentation::FailThenDismiss:
        failToPresent(QStringLiteral("The ad could not be presented."));
        post("will dismiss", [](RewardedVideoDelegate& d) { d.rewardedVideoWillDismiss(false); });
        return true;
    case HouseAdSettings::Presentation::Normal:
        break;
    }
    // Incrementing the number makes every report closure of an earlier show stale.
    const quint64 presentation = ++s.presentation;
    s.earned = false;
    s.closed = false;
    // The closure carries only the number, so it is checked against the current show whenever the
    // presenter calls it.
    if (!rootPresenter->present(*ad, [presentation](AdPresenter::Event e) { onPresenterEvent(presentation, e); })) {
        // The presenter refused, so no events will come; the ad taken above is not put back.
        s.closed = true;
        failToPresent(QStringLiteral("Another ad is on screen."));
    }
    return true;
}

HouseAdProvider& AdSdk::provider() { return state().provider; }

AdSdk::Counters AdSdk::counters() { return state().counters; }

void AdSdk::reset()
{
    SdkState& s = state();
    s.initialized = false;
    s.kinds = 0;
    s.appKey.clear();
    s.logLevel = 0;
    // Also restores the provider's default settings.
    s.provider.reset();
    s.counters = {};
    ++s.presentation; // an ad still on screen reports to nobody
    s.closed = true;
    s.earned = false;
    s.wakeUp->stop();
}

} // namespace platform::ads
