/*
 * Gives each ad test a manual clock and a freshly initialized rewarded-video SDK. loadAd()
 * advances the clock by the provider's load delay, so caching completes without real waiting.
 */
#include "HouseAdsSession.h"

#include "platform/ads/AdSdk.h"

#include <QCoreApplication>

using namespace platform::ads;

HouseAdsSession::HouseAdsSession() : m_clock(std::make_shared<platform::ManualClock>())
{
    platform::Clock::install(m_clock);
    AdSdk::reset();
    AdSdk::initialize(QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef"), kAdKindRewardedVideo);
}

HouseAdsSession::~HouseAdsSession()
{
    QCoreApplication::sendPostedEvents(); // callbacks still queued belong to the test that is ending
    KeyWindow::setRootPresenter(nullptr);
    // Runs after the root presenter is cleared.
    AdSdk::reset();
    platform::Clock::install(nullptr);
}

bool HouseAdsSession::loadAd()
{
    AdSdk::cache(kAdKindRewardedVideo);
    m_clock->advance(AdSdk::provider().settings().loadDelay);
    return AdSdk::isLoaded(kAdKindRewardedVideo);
}
