#pragma once

#include "platform/ads/AdPresenter.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/ads/RewardedVideoDelegate.h"

#include <QString>

namespace platform::ads {

// Ad kinds as the mediation SDK numbers them; the app only ever uses rewarded video.
inline constexpr int kAdKindRewardedVideo = 16;

// The ad mediation SDK: class-level calls as the app makes them, served by the local house-ad provider.
// Callbacks reach the registered rewarded-video delegate on the main thread, one queued event each, in
// the order they are sent. Every call belongs on the main thread.
class AdSdk {
public:
    // 0 is the lowest (silent); higher levels log the SDK's events under "braskvpn.ads".
    static void setLogLevel(int level);
    static int logLevel();
    // Until this runs with a non-empty key, nothing is loaded or shown. Only the kinds in `adKinds` are
    // served.
    static void initialize(const QString& appKey, int adKinds);
    static bool isInitialized();
    static int initializedKinds();
    static QString appKey();

    static void setRewardedVideoDelegate(RewardedVideoDelegate* delegate);
    static RewardedVideoDelegate* rewardedVideoDelegate();

    // Readiness test: an ad of this kind is loaded and can be shown.
    static bool isLoaded(int adKind);
    // Cache request: starts loading one ad of this kind (ignored while one is loading or ready).
    static void cache(int adKind);
    // Show request: presents the ready ad through `rootPresenter`. False when nothing was started (not
    // initialized, kind not served, no ready ad, no presenter); the outcome of a started show arrives
    // through the delegate.
    static bool show(int adKind, AdPresenter* rootPresenter);

    // The house-ad provider behind the SDK (its settings drive fill, delay, failures, callback order).
    static HouseAdProvider& provider();

    // What the app asked of the SDK, for tests.
    struct Counters {
        int readinessTests = 0;
        int cacheRequests = 0;
        int showRequests = 0;
    };
    static Counters counters();
    // Back to the state before initialize(): no ad, default settings, counters at zero, nothing on screen.
    // The delegate stays registered.
    static void reset();
};

} // namespace platform::ads
