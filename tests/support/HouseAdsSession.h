#pragma once

#include "platform/Clock.h"

#include <memory>

// One test's ad world: a manual clock and a freshly initialized ad SDK (rewarded video, a test key),
// both undone when it goes, together with any callbacks still queued and the key window's presenter.
class HouseAdsSession {
public:
    HouseAdsSession();
    ~HouseAdsSession();
    HouseAdsSession(const HouseAdsSession&) = delete;
    HouseAdsSession& operator=(const HouseAdsSession&) = delete;

    platform::ManualClock& clock() { return *m_clock; }
    // Caches one ad and lets its load delay pass; true when it is ready to show.
    bool loadAd();

private:
    std::shared_ptr<platform::ManualClock> m_clock;
};
