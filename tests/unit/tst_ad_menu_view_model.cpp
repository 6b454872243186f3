// The ad-watching flow: daily limit, packages played ad by ad, credit and its cap, the daily counter,
// and the connect after a rewarded run. Real credit store and ad controller over the house-ad stand-in,
// on a manual clock, in a private root.
#include "HouseAdsSession.h"
#include "TestRoot.h"
#include "VpnProcesses.h"
#include "platform/Deployment.h"
#include "platform/Feedback.h"
#include "platform/ads/AdSdk.h"
#include "services/AdManager.h"
#include "services/SubscriptionService.h"
#include "services/TimeManager.h"
#include "services/VPNManager.h"
#include "viewmodels/AdMenuViewModel.h"
#include "viewmodels/HomeViewModel.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace platform::ads;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(TimeTier)

namespace {

constexpr auto kLoadDelay = 1000ms;

// A viewer that handles each shown ad as its script says: "watch" to the end, "close" early, or "hold"
// it until told. A "noFill" entry makes the load of that ad find nothing.
class ScriptedViewer : public AdPresenter {
public:
    explicit ScriptedViewer(QStringList script) : m_script(std::move(script)) { prepare(0); }

    bool present(const HouseAd&, Report report) override
    {
        const QString what = m_script.value(m_shown++, QStringLiteral("watch"));
        report(Event::Presented);
        if (what == QLatin1String("hold")) {
            m_held = std::move(report);
            return true;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, report, what] { end(report, what == QLatin1String("watch")); },
            Qt::QueuedConnection);
        return true;
    }

    void releaseHeld(bool watched) { end(std::exchange(m_held, nullptr), watched); }
    int shown() const { return m_shown; }

private:
    void end(const Report& report, bool watched)
    {
        if (watched)
            report(Event::Completed);
        report(Event::Closed);
        prepare(m_shown);
    }
    void prepare(int ad)
    {
        HouseAdSettings settings;
        settings.loadDelay = kLoadDelay;
        settings.fill = m_script.value(ad) != QLatin1String("noFill");
        AdSdk::provider().setSettings(settings);
    }

    QStringList m_script;
    int m_shown = 0;
    Report m_held;
};

// The relay choice, recorded: the Auto entry resolves through bestServer like the power button's connect.
class RecordingSubscriptions : public SubscriptionService {
public:
    RecordingSubscriptions() : SubscriptionService(platform::Deployment::load()) {}
    QList<QList<ServerModel>> bestServerCalls;
    QCoro::Task<std::optional<ServerModel>> bestServer(QList<ServerModel> servers) override
    {
        bestServerCalls.append(servers);
        co_return servers.value(0);
    }
};

} // namespace

class TestAdMenuViewModel : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestRoot> root;
    std::unique_ptr<HouseAdsSession> ads;
    platform::ManualClock* clock = nullptr;
    std::unique_ptr<TimeManager> timeManager;
    std::unique_ptr<AdManager> adManager;

    void recordAds(int count, const QString& day)
    {
        timeManager->keychainWrite(TimeManager::kDailyAdCountKey, QString::number(count));
        timeManager->keychainWrite(TimeManager::kDailyAdDateKey, day);
    }

private slots:
    void init()
    {
        root = std::make_unique<TestRoot>();
        root->writeDeployment(QStringLiteral("127.0.47.1"), QStringLiteral("127.0.47.2"));
        ads = std::make_unique<HouseAdsSession>();
        clock = &ads->clock();
        clock->set(QDateTime(QDate(2027, 3, 10), QTime(12, 0), Qt::LocalTime));
        timeManager = std::make_unique<TimeManager>();
        adManager = std::make_unique<AdManager>();
        platform::FeedbackSink::clear();
    }

    void cleanup()
    {
        ads.reset();
        adManager.reset();
        timeManager.reset();
        // The tests with a home view model start the VPN service of this root; it must not outlive them.
        VpnProcesses::killAll(root->path());
        root.reset();
    }

    void runOnePackage_data()
    {
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QTime>("startAt");
        QTest::addColumn<TimeTier>("tier");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<double>("creditBefore");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("completed");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("countAfter");
        const QTime noon(12, 0);
        const QStringList two{"watch", "watch"};
        const QStringList four{"watch", "watch", "watch", "watch"};
        QTest::newRow("daily limit reached") << 20 << noon << TimeTier::tier2 << two << 900.0 << 0 << 0 << 900.0 << ""
                                             << "DAILY_LIMIT" << 20;
        QTest::newRow("18 recorded, tier3 plays 2") << 18 << noon << TimeTier::tier3 << four << 900.0 << 2 << 2
                                                    << 4500.0 << "1H" << "" << 20;
        QTest::newRow("19 recorded, tier1") << 19 << noon << TimeTier::tier1 << QStringList{"watch"} << 900.0 << 1 << 1
                                            << 2700.0 << "30 MIN" << "" << 20;
        QTest::newRow("first ad closed early") << 0 << noon << TimeTier::tier2 << QStringList{"close"} << 900.0 << 1 << 0
                                               << 900.0 << "" << "" << 0;
        QTest::newRow("second ad does not load") << 0 << noon << TimeTier::tier2 << QStringList{"watch", "noFill"}
                                                 << 900.0 << 1 << 1 << 2700.0 << "30 MIN" << "AD_LOAD_FAILED" << 1;
        QTest::newRow("capped at 24 hours") << 0 << noon << TimeTier::tier2 << two << 85000.0 << 2 << 2 << 86400.0
                                            << "1H 30M" << "" << 2;
        QTest::newRow("tier3 cut short after 3") << 0 << noon << TimeTier::tier3
                                                 << QStringList{"watch", "watch", "watch", "close"} << 900.0 << 4 << 3
                                                 << 6300.0 << "1H 30M" << "" << 3;
        QTest::newRow("whole tier3") << 0 << noon << TimeTier::tier3 << four << 900.0 << 4 << 4 << 15300.0 << "4H" << ""
                                     << 4;
        // The run starts before midnight; its ad is ready, and watched, after it.
        QTest::newRow("first ad after midnight") << 19 << QTime(23, 59, 59, 500) << TimeTier::tier1
                                                 << QStringList{"watch"} << 900.0 << 1 << 1 << 2700.0 << "30 MIN" << ""
                                                 << 1;
    }

    void runOnePackage()
    {
        QFETCH(int, recorded);
        QFETCH(QTime, startAt);
        QFETCH(TimeTier, tier);
        QFETCH(QStringList, script);
        QFETCH(double, creditBefore);
        QFETCH(int, shown);
        QFETCH(int, completed);
        QFETCH(double, credit);
        QFETCH(QString, display);
        QFETCH(QString, error);
        QFETCH(int, countAfter);

        clock->set(QDateTime(clock->now().toLocalTime().date(), startAt, Qt::LocalTime));
        const QString dayBefore = timeManager->todayString();
        recordAds(recorded, dayBefore);
        timeManager->setRemainingTime(creditBefore);
        ScriptedViewer viewer(script);
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);
        QSignalSpy watching(&model, &AdMenuViewModel::isWatchingAdsChanged);

        QCoro::waitFor(model.watchRewardedAds(tier, std::nullopt, nullptr));

        QCOMPARE(viewer.shown(), shown);
        QCOMPARE(model.completedAds(), completed);
        QCOMPARE(timeManager->remainingTime(), credit);
        QCOMPARE(model.earnedTimeDisplay(), display);
        QCOMPARE(model.errorMessage().value_or(QString()), error);
        QCOMPARE(model.showSuccess(), completed > 0);
        QVERIFY(!model.isWatchingAds());
        QVERIFY(!model.isPreloading());
        QCOMPARE(timeManager->keychainRead(TimeManager::kDailyAdCountKey), QString::number(countAfter));
        if (completed > 0)
            QCOMPARE(timeManager->keychainRead(TimeManager::kDailyAdDateKey), timeManager->todayString());
        // One success haptic per rewarded ad and one for the credit.
        QCOMPARE(platform::FeedbackSink::count("notification.success"), completed > 0 ? completed + 1 : 0);
        if (error == AdMenuViewModel::kDailyLimitCode) {
            QCOMPARE(watching.count(), 0);
            QCOMPARE(AdSdk::counters().readinessTests, 0);
            QCOMPARE(AdSdk::counters().cacheRequests, 0);
        } else {
            QCOMPARE(watching.count(), 2);
        }
    }

    // Earned while the window is unfocused and the tunnel up: the time away since the last save is owed
    // and charged before the reward is added and saved as of now.
    void rewardWhileAwayChargesTheTimeAwayFirst()
    {
        timeManager->setRemainingTime(1000);
        timeManager->save();
        const double savedAt = clock->nowSeconds();
        timeManager->setChargingTimeAway(true);
        clock->advanceSeconds(300);
        ScriptedViewer viewer({"watch"});
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);

        QCoro::waitFor(model.watchRewardedAds(TimeTier::tier1, std::nullopt, nullptr));

        const double away = clock->nowSeconds() - savedAt; // the ad's own load time included
        QVERIFY(away >= 300);
        QCOMPARE(timeManager->remainingTime(), 1000 - away + 1800);
        QCOMPARE(timeManager->keychainRead(TimeManager::kRemainingTimeKey),
                 TimeManager::doubleText(1000 - away + 1800));
        QCOMPARE(timeManager->keychainRead(TimeManager::kSavedAtKey), TimeManager::doubleText(clock->nowSeconds()));
    }

    // The run connects the selected server 1.5 s after its reward, unless the update gate is up by then:
    // the gate blocks every control, so a connect behind it could not be stopped. The credit stands.
    void connectsAfterARewardedRun_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<QString>("gate"); // "down", "up" from the start, or up "inThePause"
        QTest::addColumn<bool>("connects");
        QTest::newRow("server selected") << true << "down" << true;
        QTest::newRow("no server") << false << "down" << false;
        QTest::newRow("under the update gate") << true << "up" << false;
        QTest::newRow("gate up during the pause") << true << "inThePause" << false;
    }

    void connectsAfterARewardedRun()
    {
        QFETCH(bool, withServer);
        QFETCH(QString, gate);
        QFETCH(bool, connects);
        VPNManager vpn;
        RecordingSubscriptions subscriptions;
        HomeViewModel home(vpn, *timeManager, subscriptions);
        QTRY_VERIFY(home.selectedServer().has_value()); // the Auto entry, once the list is in
        ScriptedViewer viewer({"watch"});
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);
        model.setUpdateGateShown(gate == QLatin1String("up"));
        connect(&model, &AdMenuViewModel::showSuccessChanged, &model, [&] {
            if (gate == QLatin1String("inThePause"))
                model.setUpdateGateShown(true);
        });
        const double creditBefore = timeManager->remainingTime();

        const QDateTime start = clock->now();
        QCoro::waitFor(model.watchRewardedAds(TimeTier::tier1, withServer ? home.selectedServer() : std::nullopt, &home));
        QVERIFY(model.showSuccess());
        QCOMPARE(timeManager->remainingTime(), creditBefore + 1800);
        QCOMPARE(start.msecsTo(clock->now()), kLoadDelay.count() + (withServer ? 1500 : 0));
        QVERIFY(subscriptions.bestServerCalls.isEmpty()); // the run does not wait for the connect

        if (connects) {
            QTRY_COMPARE(subscriptions.bestServerCalls.size(), 1);
            const QList<ServerModel> offered = subscriptions.bestServerCalls.first();
            QCOMPARE(offered.size(), home.servers().size() - 1);
            QVERIFY(std::none_of(offered.begin(), offered.end(), [](const ServerModel& s) { return s.isAuto(); }));
        } else {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            QVERIFY(subscriptions.bestServerCalls.isEmpty());
            QVERIFY(!home.isConnecting());
        }
    }

    void oneRunAtATime()
    {
        ScriptedViewer viewer({"hold", "watch"});
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);
        auto first = model.watchRewardedAds(TimeTier::tier2, std::nullopt, nullptr);
        QTRY_COMPARE(viewer.shown(), 1);
        const AdSdk::Counters before = AdSdk::counters();

        QCoro::waitFor(model.watchRewardedAds(TimeTier::tier1, std::nullopt, nullptr));
        QVERIFY(model.isWatchingAds());
        QCOMPARE(model.currentAdIndex(), 1);
        QCOMPARE(AdSdk::counters().readinessTests, before.readinessTests);

        viewer.releaseHeld(true);
        QCoro::waitFor(std::move(first));
        QCOMPARE(model.completedAds(), 2);
        QCOMPARE(model.earnedTimeDisplay(), QStringLiteral("1H 30M"));
    }

    // The reward overlay closes the screen (and resets the flow) during the pause before the connect; a
    // screen opened again at once starts nothing until that run has ended.
    void resetDuringThePauseStartsNoSecondRun()
    {
        VPNManager vpn;
        RecordingSubscriptions subscriptions;
        HomeViewModel home(vpn, *timeManager, subscriptions);
        QTRY_VERIFY(home.selectedServer().has_value());
        ScriptedViewer viewer({"watch", "watch"});
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);
        QSignalSpy finished(&model, &AdMenuViewModel::runFinished);
        bool secondStarted = true;
        connect(&model, &AdMenuViewModel::showSuccessChanged, &model, [&] {
            if (!model.showSuccess())
                return;
            model.reset();
            secondStarted = model.watchRewardedAds(QStringLiteral("tier1"), &home);
        });
        QVERIFY(model.watchRewardedAds(QStringLiteral("tier1"), &home));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!secondStarted);
        QCOMPARE(viewer.shown(), 1);
        QVERIFY(!model.isWatchingAds());
        disconnect(&model, &AdMenuViewModel::showSuccessChanged, &model, nullptr);
        QVERIFY(model.watchRewardedAds(QStringLiteral("tier1"), &home)); // the run is over: a new one starts
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(viewer.shown(), 2);
    }

    // The screen went away (and reset the flow) while an ad of the run played: the run still records,
    // credits and reports its end, but shows nothing more, so the next screen starts clean.
    void aRunWhoseScreenWentAwayShowsNothingMore()
    {
        timeManager->setRemainingTime(900);
        ScriptedViewer viewer({"hold", "noFill"});
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);
        QSignalSpy finished(&model, &AdMenuViewModel::runFinished);
        QVERIFY(model.watchRewardedAds(QStringLiteral("tier2"), nullptr));
        QTRY_COMPARE(viewer.shown(), 1);
        model.reset();
        QSignalSpy shown(&model, &AdMenuViewModel::showSuccessChanged);
        viewer.releaseHeld(true);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(shown.count(), 0);
        QVERIFY(!model.showSuccess());
        QVERIFY(model.earnedTimeDisplay().isEmpty());
        QVERIFY(!model.errorMessage()); // the second ad found no fill
        QCOMPARE(model.completedAds(), 0);
        QCOMPARE(model.currentAdIndex(), 0);
        QVERIFY(!model.isPreloading());
        QVERIFY(!model.isWatchingAds());
        QCOMPARE(timeManager->dailyAdCount(), 1);
        QCOMPARE(timeManager->remainingTime(), 2700.0);
    }

    // The screen's call: false when it starts nothing, else one runFinished once the run has returned.
    void theScreensCallReportsTheEnd()
    {
        ScriptedViewer viewer({"hold"});
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);
        QSignalSpy finished(&model, &AdMenuViewModel::runFinished);
        QVERIFY(!model.watchRewardedAds(QStringLiteral("tier9"), nullptr));
        QVERIFY(model.watchRewardedAds(QStringLiteral("tier1"), nullptr));
        QTRY_COMPARE(viewer.shown(), 1);
        QVERIFY(!model.watchRewardedAds(QStringLiteral("tier1"), nullptr));
        QCOMPARE(finished.count(), 0);
        viewer.releaseHeld(true);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(model.showSuccess());

        recordAds(20, timeManager->todayString());
        QVERIFY(model.watchRewardedAds(QStringLiteral("tier1"), nullptr));
        QCOMPARE(finished.count(), 2);
        QCOMPARE(model.errorMessage(), AdMenuViewModel::kDailyLimitCode);
    }

    void resetKeepsTheTier()
    {
        ScriptedViewer viewer({"watch", "noFill"});
        KeyWindow::setRootPresenter(&viewer);
        AdMenuViewModel model(*adManager, *timeManager);
        model.setSelectedTier(TimeTier::tier3);
        QCoro::waitFor(model.watchRewardedAds(TimeTier::tier3, std::nullopt, nullptr));
        QVERIFY(model.showSuccess());
        QVERIFY(model.errorMessage());

        model.reset();
        QCOMPARE(model.selectedTier(), TimeTier::tier3);
        QCOMPARE(model.currentAdIndex(), 0);
        QCOMPARE(model.completedAds(), 0);
        QVERIFY(!model.showSuccess());
        QVERIFY(model.earnedTimeDisplay().isEmpty());
        QVERIFY(!model.errorMessage());

        model.setProperty("selectedTier", QStringLiteral("tier4")); // not a package: ignored
        QCOMPARE(model.property("selectedTier").toString(), QStringLiteral("tier3"));
    }
};

QTEST_MAIN(TestAdMenuViewModel)
#include "tst_ad_menu_view_model.moc"
