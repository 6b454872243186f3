// The ad mediation stand-in: its callbacks for every configured path, the presenters, and the SDK set-up
// the application delegate does at launch.
#include "HouseAdsSession.h"
#include "TestRoot.h"
#include "platform/ads/AdOverlayPresenter.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/HeadlessAdPresenter.h"
#include "services/AppDelegate.h"

#include <QSignalSpy>
#include <QtTest>

using namespace platform::ads;
using namespace std::chrono_literals;

// Registering these enums as metatypes lets them serve as QTest data columns and be read back with
// QFETCH in the data-driven test below.
Q_DECLARE_METATYPE(HouseAdSettings::Presentation)
Q_DECLARE_METATYPE(HouseAdSettings::CallbackOrder)
Q_DECLARE_METATYPE(HeadlessAdPresenter::Viewer)

namespace {

// Records each rewarded-video callback as a short string, in the order it arrives, so a test can
// compare the whole sequence with one QStringList; every argument except fullyWatched is dropped.
class RecordingDelegate : public RewardedVideoDelegate {
public:
    // Filled by the callbacks and cleared in init, so each test function starts from an empty
    // list.
    QStringList events;
    void rewardedVideoDidFinish(double, const QString&) override { events << "finished"; }
    void rewardedVideoWillDismiss(bool fullyWatched) override
    {
        // The watched flag is kept in the string because it is the only way these records separate
        // a completed view from an early close.
        events << (fullyWatched ? "willDismiss(watched)" : "willDismiss");
    }
    void rewardedVideoDidFailToPresent(const QString&) override { events << "failedToPresent"; }
    void rewardedVideoDidLoad(bool) override { events << "loaded"; }
    void rewardedVideoDidFailToLoad() override { events << "failedToLoad"; }
    void rewardedVideoDidPresent() override { events << "presented"; }
    void rewardedVideoDidClick() override { events << "clicked"; }
    void rewardedVideoDidExpire() override { events << "expired"; }
};

} // namespace

class TestAdSdk : public QObject {
    Q_OBJECT

private:
    // Recreated for each test function in init and released in cleanup, so no test reuses
    // another's session.
    std::unique_ptr<HouseAdsSession> ads;
    // Points into the session owned by ads, so it is valid only between init and cleanup;
    // advancing it is what moves loading, expiry and the overlay countdown forward in the tests
    // below.
    platform::ManualClock* clock = nullptr;
    // Registered with AdSdk for each test and unregistered in cleanup, so AdSdk is left without a
    // pointer to it between tests.
    RecordingDelegate delegate;

private slots:
    void init()
    {
        ads = std::make_unique<HouseAdsSession>();
        clock = &ads->clock();
        AdSdk::setRewardedVideoDelegate(&delegate);
        // Clearing here drops whatever the previous test function recorded.
        delegate.events.clear();
    }

    void cleanup()
    {
        // The session is released before the delegate is unregistered, and AdSdk ends up holding a
        // null delegate.
        ads.reset();
        AdSdk::setRewardedVideoDelegate(nullptr);
    }

    // Each row sets how the provider presents, which of finished and dismiss it reports first, and
    // how the headless viewer behaves, together with the exact callback sequence that must follow.
    void callbacksOfOneShow_data()
    {
        QTest::addColumn<HouseAdSettings::Presentation>("presentation");
        QTest::addColumn<HouseAdSettings::CallbackOrder>("order");
        QTest::addColumn<HeadlessAdPresenter::Viewer>("viewer");
        QTest::addColumn<QStringList>("expected");
        using P = HouseAdSettings::Presentation;
        using O = HouseAdSettings::CallbackOrder;
        using V = HeadlessAdPresenter::Viewer;
        QTest::newRow("watched to end") << P::Normal << O::FinishedThenDismiss << V::WatchToEnd
                                        << QStringList{"loaded", "presented", "finished", "willDismiss(watched)"};
        // Closing early brings no "finished", and the dismiss is reported as not watched.
        QTest::newRow("closed early") << P::Normal << O::FinishedThenDismiss << V::CloseEarly
                                      << QStringList{"loaded", "presented", "willDismiss"};
        // The same two callbacks arrive in swapped order, and the dismiss is still marked as
        // watched.
        QTest::newRow("dismiss before finished") << P::Normal << O::DismissThenFinished << V::WatchToEnd
                                                 << QStringList{"loaded", "presented", "willDismiss(watched)", "finished"};
        QTest::newRow("fails to present") << P::Fail << O::FinishedThenDismiss << V::WatchToEnd
                                          << QStringList{"loaded", "failedToPresent"};
        // A dismiss that follows a failed presentation still reaches the delegate, reported as not
        // watched.
        QTest::newRow("fails, then a stray dismiss") << P::FailThenDismiss << O::FinishedThenDismiss << V::WatchToEnd
                                                     << QStringList{"loaded", "failedToPresent", "willDismiss"};
    }

    // The row's settings are given to the provider before the load, so they apply to the ad that
    // is then shown on a headless presenter.
    void callbacksOfOneShow()
    {
        QFETCH(HouseAdSettings::Presentation, presentation);
        QFETCH(HouseAdSettings::CallbackOrder, order);
        QFETCH(HeadlessAdPresenter::Viewer, viewer);
        QFETCH(QStringList, expected);
        HouseAdSettings settings;
        settings.presentation = presentation;
        settings.callbackOrder = order;
        AdSdk::provider().setSettings(settings);
        HeadlessAdPresenter presenter(viewer);

        QVERIFY(ads->loadAd());
        QVERIFY(AdSdk::show(kAdKindRewardedVideo, &presenter));
        // QTRY_COMPARE keeps running the event loop until the list matches or times out, because
        // callbacks may arrive after show has returned.
        QTRY_COMPARE(delegate.events, expected);
        QVERIFY(!presenter.isPresenting());
        // The ad was used up by the show, whatever its outcome.
        QVERIFY(!AdSdk::isLoaded(kAdKindRewardedVideo));
        // Showing again without a fresh load is refused, which confirms that the ad was consumed.
        QVERIFY(!AdSdk::show(kAdKindRewardedVideo, &presenter));
    }

    // Worked numbers: with a 2000 ms delay the ad is not loaded at 1999 ms but is at 2000 ms, and
    // with a 10000 ms expiry it is gone 10000 ms after loading, which reports "expired".
    void loadingFollowsTheClock()
    {
        HouseAdSettings settings;
        settings.loadDelay = 2000ms;
        settings.expiry = 10'000ms;
        AdSdk::provider().setSettings(settings);

        AdSdk::cache(kAdKindRewardedVideo);
        AdSdk::cache(kAdKindRewardedVideo); // while one loads, a second request changes nothing
        clock->advance(1999ms);
        QVERIFY(!AdSdk::isLoaded(kAdKindRewardedVideo));
        clock->advance(1ms);
        QVERIFY(AdSdk::isLoaded(kAdKindRewardedVideo));
        clock->advance(10'000ms);
        QVERIFY(!AdSdk::isLoaded(kAdKindRewardedVideo));
        QTRY_COMPARE(delegate.events, (QStringList{"loaded", "expired"}));

        // With fill off, the load still takes the same 2000 ms but ends with nothing loaded and a
        // failedToLoad callback.
        settings.fill = false;
        AdSdk::provider().setSettings(settings);
        AdSdk::cache(kAdKindRewardedVideo);
        clock->advance(2000ms);
        QVERIFY(!AdSdk::isLoaded(kAdKindRewardedVideo));
        QTRY_COMPARE(delegate.events, (QStringList{"loaded", "expired", "failedToLoad"}));
        // Three requests in all: the duplicate made while loading is counted even though it starts
        // no second load.
        QCOMPARE(AdSdk::counters().cacheRequests, 3);
    }

    void servesNothingUninitializedOrOfOtherKinds()
    {
        AdSdk::provider().setSettings(HouseAdSettings{});
        AdSdk::cache(1); // interstitials are not served
        clock->advance(10s);
        QVERIFY(!AdSdk::isLoaded(1));
        // Nothing is loading, so the request for kind 1 never even started a load.
        QVERIFY(!AdSdk::provider().isLoading());

        AdSdk::reset();
        AdSdk::initialize(QString(), kAdKindRewardedVideo); // no key: refused
        QVERIFY(!AdSdk::isInitialized());
        AdSdk::cache(kAdKindRewardedVideo);
        clock->advance(10s);
        QVERIFY(!AdSdk::isLoaded(kAdKindRewardedVideo));
        // The count is 1 here although cache was called twice in this test.
        QCOMPARE(AdSdk::counters().cacheRequests, 1);
        QVERIFY(delegate.events.isEmpty());
    }

    // A null presenter makes show fail without consuming the loaded ad.
    void showNeedsAWindow()
    {
        QVERIFY(ads->loadAd());
        QVERIFY(!AdSdk::show(kAdKindRewardedVideo, nullptr));
        QVERIFY(AdSdk::isLoaded(kAdKindRewardedVideo)); // still there for a later show
    }

    // Hold presenters stay on screen until they are told what to do, which lets the test act on
    // the first one after its show has ended.
    void eventsOfAnEndedShowAreIgnored()
    {
        HeadlessAdPresenter first(HeadlessAdPresenter::Viewer::Hold);
        HeadlessAdPresenter second(HeadlessAdPresenter::Viewer::Hold);
        QVERIFY(ads->loadAd());
        QVERIFY(AdSdk::show(kAdKindRewardedVideo, &first));
        QTRY_VERIFY(delegate.events.contains("presented"));
        // A click is reported as it happens and does not end the show; closing early then ends it
        // with an unwatched dismiss.
        first.click();
        first.closeEarly();
        QVERIFY(ads->loadAd());
        QVERIFY(AdSdk::show(kAdKindRewardedVideo, &second));
        // Waiting for the second presentation ensures that the stale watchToEnd on first happens
        // while second is the active show.
        QTRY_COMPARE(delegate.events.count("presented"), 2);
        first.watchToEnd(); // nothing on screen there any more
        second.watchToEnd();
        QTRY_COMPARE(delegate.events, (QStringList{"loaded", "presented", "clicked", "willDismiss", "loaded",
                                                   "presented", "finished", "willDismiss(watched)"}));
    }

    // Worked numbers: with durationSeconds at 3, secondsLeft reads 3 on show, steps through 2, 1
    // and 0, and the show ends exactly 3000 ms of clock time after it began, with a watched
    // finish.
    void overlayCountsDownOnTheClock()
    {
        HouseAdSettings settings;
        settings.durationSeconds = 3;
        AdSdk::provider().setSettings(settings);
        // The same overlay instance is used by both overlay tests, so this test checks only values
        // it sets up itself.
        AdOverlayPresenter& overlay = AdOverlayPresenter::instance();
        QSignalSpy seconds(&overlay, &AdOverlayPresenter::secondsLeftChanged);

        QVERIFY(ads->loadAd());
        const QDateTime shownAt = clock->now();
        QVERIFY(AdSdk::show(kAdKindRewardedVideo, &overlay));
        QVERIFY(overlay.presenting());
        QCOMPARE(overlay.secondsLeft(), 3);
        QVERIFY(!overlay.title().isEmpty());
        QTRY_VERIFY(!overlay.presenting());
        QCOMPARE(overlay.secondsLeft(), 0);
        QCOMPARE(seconds.count(), 4); // 3 when shown, then 2, 1, 0
        QCOMPARE(shownAt.msecsTo(clock->now()), 3000);
        QTRY_COMPARE(delegate.events, (QStringList{"loaded", "presented", "finished", "willDismiss(watched)"}));
    }

    // Clicking and then closing ends the show at once, with an unwatched dismiss and no
    // "finished".
    void overlayClosedEarlyEarnsNothing()
    {
        AdOverlayPresenter& overlay = AdOverlayPresenter::instance();
        QVERIFY(ads->loadAd());
        QVERIFY(AdSdk::show(kAdKindRewardedVideo, &overlay));
        overlay.click();
        overlay.close();
        QVERIFY(!overlay.presenting());
        // The countdown stops with the ad: nothing more is reported once it would have run out.
        QTRY_COMPARE(delegate.events, (QStringList{"loaded", "presented", "clicked", "willDismiss"}));
        // The count is read after the close and must not change once the clock has moved 10 s past
        // the ad's length; processEvents lets any pending timers run before the check.
        const int left = overlay.secondsLeft();
        clock->advance(10s);
        QCoreApplication::processEvents();
        QCOMPARE(overlay.secondsLeft(), left);
        QCOMPARE(delegate.events.size(), 4);
    }

    // The deployment file supplies the app key and a 250 ms house-ads load delay, and launching
    // must apply both while also resetting the log level that was set to 3 back to 0.
    void appDelegateInitializesRewardedVideoOnly()
    {
        TestRoot root;
        const QString key = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210");
        root.writeDeployment(QStringLiteral("127.0.45.1"), QStringLiteral("127.0.45.2"),
                             QJsonObject{{"ad_app_key", key}, {"house_ads", QJsonObject{{"load_delay_ms", 250}}}});
        // Resetting first ensures that the initialization checked below comes from
        // didFinishLaunching and not from an earlier test.
        AdSdk::reset();
        AdSdk::setLogLevel(3);

        QVERIFY(AppDelegate().didFinishLaunching());
        QCOMPARE(AdSdk::logLevel(), 0);
        QVERIFY(AdSdk::isInitialized());
        QCOMPARE(AdSdk::appKey(), key);
        QCOMPARE(AdSdk::initializedKinds(), 16);
        QCOMPARE(AdSdk::provider().settings().loadDelay, 250ms);
    }
};

// QTEST_GUILESS_MAIN runs the test object under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestAdSdk)
#include "tst_ad_sdk.moc"
