#pragma once

#include "models/ServerModel.h"
#include "models/TimeTier.h"
#include "viewmodels/HomeViewModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class AdManager;
class TimeManager;

// Runs one ad package: checks the daily limit, plays the package's rewarded ads one after the other,
// records each rewarded ad in the daily counter, turns the completed ads into connection-time credit
// (capped at 24 hours), publishes progress and outcome for the earn-time screen, and after a rewarded
// run connects the selected server through the home view model, unless the update gate is up.
class AdMenuViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "tier1", "tier2" or "tier3"; other texts are ignored.
    Q_PROPERTY(QString selectedTier READ selectedTierName WRITE setSelectedTierName NOTIFY selectedTierChanged)
    Q_PROPERTY(bool isWatchingAds READ isWatchingAds NOTIFY isWatchingAdsChanged)
    Q_PROPERTY(int currentAdIndex READ currentAdIndex NOTIFY currentAdIndexChanged)
    Q_PROPERTY(int completedAds READ completedAds NOTIFY completedAdsChanged)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY showSuccessChanged)
    Q_PROPERTY(QString earnedTimeDisplay READ earnedTimeDisplay NOTIFY earnedTimeDisplayChanged)
    // "DAILY_LIMIT", "AD_LOAD_FAILED", or empty when there is no message (the screen maps the codes).
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isPreloading READ isPreloading NOTIFY isPreloadingChanged)
    // One map per package, in order: id, adsRequired, rewardSeconds, minutesPerAd.
    Q_PROPERTY(QVariantList tiers READ tiers CONSTANT)

public:
    // Uses the process-wide ad controller and credit store (creating the first registers the controller
    // with the ad SDK).
    explicit AdMenuViewModel(QObject* parent = nullptr);
    AdMenuViewModel(AdManager& adManager, TimeManager& timeManager, QObject* parent = nullptr);

    TimeTier selectedTier() const { return m_selectedTier; }
    void setSelectedTier(TimeTier tier);
    bool isWatchingAds() const { return m_isWatchingAds; }
    int currentAdIndex() const { return m_currentAdIndex; }
    int completedAds() const { return m_completedAds; }
    bool showSuccess() const { return m_showSuccess; }
    QString earnedTimeDisplay() const { return m_earnedTimeDisplay; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isPreloading() const { return m_isPreloading; }
    QVariantList tiers() const;

    // Whether the update gate is up. It blocks every control, so a run ends without its connect: nothing
    // could stop that connection or the credit it spends.
    void setUpdateGateShown(bool shown) { m_updateGateShown = shown; }
    bool updateGateShown() const { return m_updateGateShown; }

    // Back to the idle values; the selected tier stays. Called when the screen goes away: a run still
    // going on then records, credits and connects, but shows nothing more, so the next screen starts clean.
    Q_INVOKABLE void reset();
    // Runs one package; returns when the run is over (after the pause when a connect follows), without
    // waiting for the connect. A call while a run is in progress returns at once and changes nothing.
    QCoro::Task<> watchRewardedAds(TimeTier tier, std::optional<ServerModel> server, HomeViewModel* homeViewModel);
    // The screen's way to start a run: the package by name, the home view model's selected server.
    // False when nothing started (unknown package, or a run already in progress); otherwise runFinished()
    // follows once the run has returned.
    Q_INVOKABLE bool watchRewardedAds(const QString& tier, HomeViewModel* homeViewModel);

    // "30 MIN", "1H", "1H 30M" for a credit in seconds.
    static QString earnedTimeText(int seconds);
    // Credit for the completed ads of a run of `tier`.
    static int earnedSeconds(TimeTier tier, int completedAds);

    static constexpr int kDailyLimit = 20;
    static constexpr double kCreditCap = 86400.0;
    static constexpr std::chrono::milliseconds kConnectPause{1500};
    static inline const QString kDailyLimitCode = QStringLiteral("DAILY_LIMIT");
    static inline const QString kAdLoadFailedCode = QStringLiteral("AD_LOAD_FAILED");

signals:
    void selectedTierChanged();
    void isWatchingAdsChanged();
    void currentAdIndexChanged();
    void completedAdsChanged();
    void showSuccessChanged();
    void earnedTimeDisplayChanged();
    void errorMessageChanged();
    void isPreloadingChanged();
    // A run started by the screen has returned (also after the daily-limit refusal).
    void runFinished();

private:
    QString selectedTierName() const { return rawValue(m_selectedTier); }
    void setSelectedTierName(const QString& name);
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }

    void setIsWatchingAds(bool value);
    void setCurrentAdIndex(int value);
    void setCompletedAds(int value);
    void setShowSuccess(bool value);
    void setEarnedTimeDisplay(const QString& value);
    void setErrorMessage(const std::optional<QString>& value);
    void setIsPreloading(bool value);
    // Whether a change of the published fields is shown: not from a run its screen has reset.
    bool publishes() const { return !m_runInProgress || m_runShown; }
    QCoro::Task<> runAndReport(TimeTier tier, std::optional<ServerModel> server, HomeViewModel* homeViewModel);
    void recordRewardedAd();
    static void playSuccessFeedback();

    TimeTier m_selectedTier = TimeTier::tier2;
    bool m_isWatchingAds = false;
    int m_currentAdIndex = 0;
    int m_completedAds = 0;
    bool m_showSuccess = false;
    QString m_earnedTimeDisplay;
    std::optional<QString> m_errorMessage;
    bool m_isPreloading = false;
    bool m_runInProgress = false; // from the start of a run to its end, whatever reset() does meanwhile
    bool m_updateGateShown = false;
    bool m_runShown = false;      // the run in progress has not been reset

    AdManager& m_adManager;
    TimeManager& m_timeManager;
};
