/*
 * At launch, sets the ad SDK's log level to 0, then initialises it for rewarded video with the
 * deployment's app key.
 */
#include "services/AppDelegate.h"

#include "platform/Deployment.h"
#include "platform/ads/AdSdk.h"

bool AppDelegate::didFinishLaunching(const QVariantMap&)
{
    using platform::ads::AdSdk;
    AdSdk::setLogLevel(0);
    AdSdk::initialize(platform::Deployment::load().adAppKey, platform::ads::kAdKindRewardedVideo);
    return true;
}
