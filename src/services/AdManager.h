#pragma once

#include "platform/ads/RewardedVideoDelegate.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

// The app's one contact with the ad mediation SDK after start-up: turns its rewarded-video callbacks into
// two awaitable operations. Everything runs on the main thread; callbacks only queue the work.
class AdManager : public QObject, public platform::ads::RewardedVideoDelegate {
    Q_OBJECT
public:
    // Created on first use, never released; registers as the SDK's rewarded-video delegate.
    static AdManager& shared();

    // Registers this object as the SDK's rewarded-video delegate (the shared instance is the one the app
    // uses; tests may make their own).
    explicit AdManager(QObject* parent = nullptr);
    ~AdManager() override;

    // True once a rewarded video is ready; false when none became ready within 30 s of one cache request.
    QCoro::Task<bool> waitUntilReady();
    // Shows the ready video: true when it earned its reward; false when nothing could be shown, showing
    // failed, or it was closed early. A second show while one is pending answers the first one false.
    QCoro::Task<bool> showAd();

    void rewardedVideoDidFinish(double amount, const QString& name) override;
    void rewardedVideoWillDismiss(bool fullyWatched) override;
    void rewardedVideoDidFailToPresent(const QString& error) override;

    static constexpr std::chrono::milliseconds kReadyTimeout{30'000};
    static constexpr std::chrono::milliseconds kPollInterval{500};

private:
    class ResultAwaiter;
    // Calls the pending result function with `result`, if there is one, and clears it.
    void deliver(bool result);

    std::function<void(bool)> rewardCallback;
    bool didEarnReward = false;
};
