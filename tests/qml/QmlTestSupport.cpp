#include "QmlTestSupport.h"

#include "platform/Feedback.h"
#include "platform/ads/AdOverlayPresenter.h"
#include "platform/ads/AdSdk.h"
#include "services/TimeManager.h"

QStringList QmlTestSupport::feedbackEvents() const
{
    return platform::FeedbackSink::events();
}

int QmlTestSupport::feedbackCount(const QString& event) const
{
    return platform::FeedbackSink::count(event);
}

void QmlTestSupport::clearFeedback()
{
    platform::FeedbackSink::clear();
}

bool QmlTestSupport::presentAd(const QString& title, int seconds)
{
    using platform::ads::AdPresenter;
    m_adEvents.clear();
    platform::ads::HouseAd ad;
    ad.id = QStringLiteral("test");
    ad.title = title;
    ad.message = QStringLiteral("message");
    ad.durationSeconds = seconds;
    return platform::ads::AdOverlayPresenter::instance().present(ad, [this](AdPresenter::Event event) {
        static const char* names[] = {"presented", "clicked", "completed", "closed"};
        m_adEvents.append(QString::fromLatin1(names[int(event)]));
    });
}

void QmlTestSupport::setCredit(double seconds)
{
    TimeManager::shared().setRemainingTime(seconds);
}

double QmlTestSupport::credit() const
{
    return TimeManager::shared().remainingTime();
}

void QmlTestSupport::serveHouseAds(int seconds)
{
    using namespace platform::ads;
    AdSdk::initialize(QStringLiteral("qml-test-key"), kAdKindRewardedVideo);
    HouseAdSettings settings;
    settings.loadDelay = std::chrono::milliseconds(0);
    settings.durationSeconds = seconds;
    AdSdk::provider().setSettings(settings);
    KeyWindow::setRootPresenter(&AdOverlayPresenter::instance());
}

void QmlTestSupport::recordAdsToday(int count)
{
    TimeManager& store = TimeManager::shared();
    store.keychainWrite(TimeManager::kDailyAdCountKey, QString::number(count));
    store.keychainWrite(TimeManager::kDailyAdDateKey, store.todayString());
}

int QmlTestSupport::adsToday() const
{
    return int(TimeManager::shared().dailyAdCount());
}
