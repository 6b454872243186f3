#pragma once

#include "platform/ads/HouseAd.h"

#include <functional>

namespace platform::ads {

// What the SDK shows an ad through: the app window's full-screen layer. The presenter reports back, in
// this order, Presented, any number of Clicked, Completed only when the ad ran to its end, and Closed
// exactly once when the ad leaves the screen.
class AdPresenter {
public:
    enum class Event { Presented, Clicked, Completed, Closed };
    using Report = std::function<void(Event)>;

    virtual ~AdPresenter() = default;
    // Starts showing `ad`. Returns false when nothing can be shown now (another ad is on screen); then
    // `report` is never called.
    virtual bool present(const HouseAd& ad, Report report) = 0;
};

// The one ad a presenter has on screen: keeps its report and makes sure the ad ends exactly once.
class Presentation {
public:
    bool isActive() const { return bool(m_report); }
    void start(AdPresenter::Report report) { m_report = std::move(report); }
    void report(AdPresenter::Event event) const;
    // Ends the ad (Completed first when it ran to its end, then Closed). False when none was on screen.
    bool end(bool watchedToEnd);

private:
    AdPresenter::Report m_report;
};

// The key window's presenting layer, as the app installs it once its window is up. nullptr while there is
// no window (headless runs), in which case nothing can be shown.
namespace KeyWindow {
AdPresenter* rootPresenter();
void setRootPresenter(AdPresenter* presenter);
} // namespace KeyWindow

} // namespace platform::ads
