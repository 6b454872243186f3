// The rewarded-video controller against the house-ad stand-in, on a manual clock.
#include "HouseAdsSession.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/HeadlessAdPresenter.h"
#include "services/AdManager.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace platform::ads;
using namespace std::chrono_literals;

// Registered so the enum values can be table columns and be read back with QFETCH.
Q_DECLARE_METATYPE(HouseAdSettings::Presentation)
Q_DECLARE_METATYPE(HouseAdSettings::CallbackOrder)
Q_DECLARE_METATYPE(HeadlessAdPresenter::Viewer)

class TestAdManager : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HouseAdsSession> ads;
    // Points into the current session, so it is valid only from init until cleanup resets ads.
    platform::ManualClock* clock = nullptr;
    std::unique_ptr<HeadlessAdPresenter> presenter;

    // Replaces the provider's settings with a default HouseAdSettings that carries only this fill
    // and load delay.
    void setSettings(bool fill, std::chrono::milliseconds loadDelay)
    {
        HouseAdSettings settings;
        settings.fill = fill;
        settings.loadDelay = loadDelay;
        AdSdk::provider().setSettings(settings);
    }

private slots:
    void init()
    {
        ads = std::make_unique<HouseAdsSession>();
        clock = &ads->clock();
        presenter = std::make_unique<HeadlessAdPresenter>();
        // Shows go through this presenter unless a test swaps it.
        KeyWindow::setRootPresenter(presenter.get());
        AdManager::shared(); // registered as the delegate
    }

    void cleanup()
    {
        ads.reset();
        presenter.reset();
    }

    // With nothing ready, waitUntilReady asks for one cache and tests readiness for up to 30 s of
    // manual-clock time. An ad already loaded is answered at once, with no cache request. A 3200
    // ms load is answered at 3500 ms, on the next half-second test.
    void waitUntilReady_data()
    {
        QTest::addColumn<bool>("alreadyLoaded");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("loadDelayMs");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("cacheRequests");
        QTest::addColumn<int>("elapsedMs");
        QTest::newRow("already ready") << true << true << 1000 << true << 0 << 0;
        QTest::newRow("ready after 3 s") << false << true << 3000 << true << 1 << 3000;
        QTest::newRow("ready between polls") << false << true << 3200 << true << 1 << 3500;
        QTest::newRow("ready on the last test at 30 s") << false << true << 30'000 << true << 1 << 30'000;
        QTest::newRow("never ready") << false << false << 1000 << false << 1 << 30'000;
        // One millisecond past the last test at 30 s is too late: the answer is false, after
        // exactly 30 s.
        QTest::newRow("ready too late") << false << true << 30'001 << false << 1 << 30'000;
    }

    void waitUntilReady()
    {
        QFETCH(bool, alreadyLoaded);
        QFETCH(bool, fill);
        QFETCH(int, loadDelayMs);
        QFETCH(bool, expected);
        QFETCH(int, cacheRequests);
        QFETCH(int, elapsedMs);
        setSettings(fill, std::chrono::milliseconds(loadDelayMs));
        if (alreadyLoaded)
            QVERIFY(ads->loadAd()); // ready without the controller's help
        // Counters are compared as differences from here, which leaves out whatever came before,
        // such as the loadAd above.
        const AdSdk::Counters before = AdSdk::counters();
        const QDateTime start = clock->now();

        QCOMPARE(QCoro::waitFor(AdManager::shared().waitUntilReady()), expected);
        QCOMPARE(AdSdk::counters().cacheRequests - before.cacheRequests, cacheRequests);
        QCOMPARE(start.msecsTo(clock->now()), elapsedMs);
    }

    // showAd answers true only when the viewer watched to the end and the finished callback came
    // before will-dismiss. Any failure or early close answers false.
    void showAd_data()
    {
        QTest::addColumn<HouseAdSettings::Presentation>("presentation");
        QTest::addColumn<HouseAdSettings::CallbackOrder>("order");
        QTest::addColumn<HeadlessAdPresenter::Viewer>("viewer");
        QTest::addColumn<bool>("expected");
        using P = HouseAdSettings::Presentation;
        using O = HouseAdSettings::CallbackOrder;
        using V = HeadlessAdPresenter::Viewer;
        QTest::newRow("finished, then will-dismiss") << P::Normal << O::FinishedThenDismiss << V::WatchToEnd << true;
        QTest::newRow("closed early") << P::Normal << O::FinishedThenDismiss << V::CloseEarly << false;
        QTest::newRow("will-dismiss before finished") << P::Normal << O::DismissThenFinished << V::WatchToEnd << false;
        QTest::newRow("failed to present") << P::Fail << O::FinishedThenDismiss << V::WatchToEnd << false;
        QTest::newRow("failed, then will-dismiss") << P::FailThenDismiss << O::FinishedThenDismiss << V::WatchToEnd
                                                   << false;
    }

    void showAd()
    {
        QFETCH(HouseAdSettings::Presentation, presentation);
        QFETCH(HouseAdSettings::CallbackOrder, order);
        QFETCH(HeadlessAdPresenter::Viewer, viewer);
        QFETCH(bool, expected);
        HouseAdSettings settings;
        settings.presentation = presentation;
        settings.callbackOrder = order;
        AdSdk::provider().setSettings(settings);
        presenter->setViewer(viewer);
        QVERIFY(ads->loadAd());

        QCOMPARE(QCoro::waitFor(AdManager::shared().showAd()), expected);
        // Compared absolutely: each test's fresh session starts the counters at zero.
        QCOMPARE(AdSdk::counters().showRequests, 1);

        // Whatever arrives late (a will-dismiss after a failure, a finished after the dismissal) does not
        // reach the next show, which earns its reward normally.
        QCoreApplication::sendPostedEvents();
        // Late callbacks are delivered here, before the second show. That show restores a normal
        // presentation, finished-then-dismiss order and a viewer who watches to the end.
        QCoreApplication::sendPostedEvents();
        settings.presentation = HouseAdSettings::Presentation::Normal;
        settings.callbackOrder = HouseAdSettings::CallbackOrder::FinishedThenDismiss;
        AdSdk::provider().setSettings(settings);
        presenter->setViewer(HeadlessAdPresenter::Viewer::WatchToEnd);
        QVERIFY(ads->loadAd());
        QCOMPARE(QCoro::waitFor(AdManager::shared().showAd()), true);
    }

    // Without a ready ad, showAd answers false at once.
    void showWithoutReadyAdOrWindow()
    {
        QCOMPARE(QCoro::waitFor(AdManager::shared().showAd()), false);
        QCOMPARE(AdSdk::counters().cacheRequests, 0); // showing never loads by itself

        QVERIFY(ads->loadAd());
        // With no presenter, the ready ad is never asked to show, and the old presenter is not
        // used.
        KeyWindow::setRootPresenter(nullptr);
        QCOMPARE(QCoro::waitFor(AdManager::shared().showAd()), false);
        QCOMPARE(AdSdk::counters().showRequests, 0);
        QCOMPARE(presenter->presentationCount(), 0);
    }

    void replacedShowIsAnsweredFalse()
    {
        presenter->setViewer(HeadlessAdPresenter::Viewer::Hold);
        QVERIFY(ads->loadAd());
        std::optional<bool> first;
        // Started at once and kept in firstShow; it writes its answer into first when it returns.
        auto firstShow = [](std::optional<bool>* out) -> QCoro::Task<> {
            *out = co_await AdManager::shared().showAd();
        }(&first);
        QTRY_VERIFY(presenter->isPresenting());
        // The viewer holds the ad, so the first show is still unanswered.
        QVERIFY(!first);

        HeadlessAdPresenter other(HeadlessAdPresenter::Viewer::WatchToEnd);
        KeyWindow::setRootPresenter(&other);
        QVERIFY(ads->loadAd());
        // A second show through another presenter completes, and the replaced first show is
        // answered false.
        QCOMPARE(QCoro::waitFor(AdManager::shared().showAd()), true);
        QCOMPARE(first, std::optional<bool>(false));
        // The first ad finishing afterwards answers nobody.
        presenter->watchToEnd();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        // Still false: the late finish does not reach the replaced show.
        QCOMPARE(first, std::optional<bool>(false));
    }
};

QTEST_GUILESS_MAIN(TestAdManager)
#include "tst_ad_manager.moc"
