#pragma once

#include <QString>

namespace platform::ads {

// The mediation SDK's rewarded-video callbacks. They arrive on the main thread, each as its own queued
// event, in the order the SDK sends them.
class RewardedVideoDelegate {
public:
    virtual ~RewardedVideoDelegate() = default;

    // The reward is granted (the video ran to its end).
    virtual void rewardedVideoDidFinish(double amount, const QString& name) = 0;
    // The video leaves the screen; fullyWatched tells whether it ran to its end.
    virtual void rewardedVideoWillDismiss(bool fullyWatched) = 0;
    virtual void rewardedVideoDidFailToPresent(const QString& error) = 0;

    virtual void rewardedVideoDidLoad(bool isPrecache) { Q_UNUSED(isPrecache); }
    virtual void rewardedVideoDidFailToLoad() {}
    virtual void rewardedVideoDidPresent() {}
    virtual void rewardedVideoDidClick() {}
    virtual void rewardedVideoDidExpire() {}
};

} // namespace platform::ads
