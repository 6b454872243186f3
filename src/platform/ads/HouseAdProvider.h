#pragma once

#include "platform/ads/HouseAd.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <chrono>
#include <optional>

namespace platform::ads {

// How the local house-ad provider behaves. The demo uses the defaults (or the deployment's "house_ads"
// object); tests set every path they need.
struct HouseAdSettings {
    // What happens when a ready ad is shown.
    enum class Presentation {
        Normal,          // the ad goes on screen through the presenter
        Fail,            // failed-to-present, nothing on screen
        FailThenDismiss, // failed-to-present followed by a stray will-dismiss
    };
    // The callbacks of an ad that ran to its end.
    enum class CallbackOrder { FinishedThenDismiss, DismissThenFinished };

    bool fill = true;                              // a cache request finds an ad
    std::chrono::milliseconds loadDelay{1500};     // from the cache request until the ad is ready
    std::chrono::milliseconds expiry{0};           // a ready ad expires after this; 0 = never
    int durationSeconds = 5;                       // countdown of a shown ad
    Presentation presentation = Presentation::Normal;
    CallbackOrder callbackOrder = CallbackOrder::FinishedThenDismiss;

    // Keys: "fill" (bool), "load_delay_ms", "expiry_ms", "duration_seconds" (numbers), "presentation"
    // ("normal", "fail", "fail_then_dismiss"), "callback_order" ("finished_then_dismiss",
    // "dismiss_then_finished"). Missing or unusable values keep the defaults.
    static HouseAdSettings fromJson(const QJsonObject& object);
};

// The source of ads behind the mediation stand-in: one ad is loaded per cache request and stays ready
// until shown or expired. Its state follows the clock it is given, so tests move time instead of waiting.
class HouseAdProvider {
public:
    enum class Change { None, Loaded, FailedToLoad, Expired };

    const HouseAdSettings& settings() const { return m_settings; }
    void setSettings(const HouseAdSettings& settings) { m_settings = settings; }

    // Starts loading one ad; ignored while one is loading or ready.
    void requestAd(const QDateTime& now);
    // Brings the load state up to `now` and tells what that changed.
    Change update(const QDateTime& now);
    bool hasReadyAd() const { return m_state == State::Ready; }
    bool isLoading() const { return m_state == State::Loading; }
    // When update() will next have something to report, if anything is pending.
    std::optional<QDateTime> nextChangeAt() const;
    // Hands the ready ad over for showing; the provider is idle afterwards.
    std::optional<HouseAd> takeReadyAd();
    // Forgets any loading or ready ad and restores the default settings.
    void reset();

    static const QList<HouseAd>& catalogue();

private:
    enum class State { Idle, Loading, Ready };
    State m_state = State::Idle;
    QDateTime m_changeAt;
    HouseAd m_ad;
    int m_nextAd = 0;
    HouseAdSettings m_settings;
};

} // namespace platform::ads
