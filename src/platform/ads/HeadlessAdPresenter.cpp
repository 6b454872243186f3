#include "platform/ads/HeadlessAdPresenter.h"

namespace platform::ads {

HeadlessAdPresenter::HeadlessAdPresenter(Viewer viewer, QObject* parent) : QObject(parent), m_viewer(viewer) {}

HeadlessAdPresenter::~HeadlessAdPresenter()
{
    if (KeyWindow::rootPresenter() == this)
        KeyWindow::setRootPresenter(nullptr);
}

bool HeadlessAdPresenter::present(const HouseAd& ad, Report report)
{
    if (m_report)
        return false;
    m_report = std::move(report);
    m_ad = ad;
    ++m_presentations;
    QMetaObject::invokeMethod(
        this,
        [this, id = ad.id] {
            if (!m_report)
                return;
            m_report(Event::Presented);
            emit presented(id);
            if (m_viewer == Viewer::WatchToEnd)
                finish(true);
            else if (m_viewer == Viewer::CloseEarly)
                finish(false);
        },
        Qt::QueuedConnection);
    return true;
}

void HeadlessAdPresenter::click()
{
    if (m_report)
        m_report(Event::Clicked);
}

void HeadlessAdPresenter::finish(bool watchedToEnd)
{
    if (!m_report)
        return;
    const Report report = std::exchange(m_report, nullptr);
    if (watchedToEnd)
        report(Event::Completed);
    report(Event::Closed);
    emit dismissed(watchedToEnd);
}

} // namespace platform::ads
