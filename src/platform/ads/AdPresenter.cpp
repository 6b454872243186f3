/*
 * Presentation holds the report of the one ad on screen and ends it at most once; KeyWindow keeps
 * the process-wide presenter the app installs.
 */
#include "platform/ads/AdPresenter.h"

namespace platform::ads {

void Presentation::report(AdPresenter::Event event) const
{
    if (m_report)
        m_report(event);
}

bool Presentation::end(bool watchedToEnd)
{
    if (!m_report)
        return false;
    // The report is cleared before it is called, so an end() or report() made from inside
    // Completed or Closed finds no active ad.
    const AdPresenter::Report report = std::exchange(m_report, nullptr);
    if (watchedToEnd)
        report(AdPresenter::Event::Completed);
    report(AdPresenter::Event::Closed);
    return true;
}

} // namespace platform::ads

namespace platform::ads::KeyWindow {

namespace {
AdPresenter*& slot()
{
    static AdPresenter* presenter = nullptr;
    return presenter;
}
} // namespace

AdPresenter* rootPresenter() { return slot(); }
void setRootPresenter(AdPresenter* presenter) { slot() = presenter; }

} // namespace platform::ads::KeyWindow
