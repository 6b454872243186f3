/*
 * Simulates a screen for ads. present() accepts one ad at a time and queues a call that reports
 * Presented and then, depending on the viewer at that moment, ends the ad at once or leaves it
 * held for click(), watchToEnd() or closeEarly().
 */
#include "platform/ads/HeadlessAdPresenter.h"

namespace platform::ads {

HeadlessAdPresenter::HeadlessAdPresenter(Viewer viewer, QObject* parent) : QObject(parent), m_viewer(viewer) {}

HeadlessAdPresenter::~HeadlessAdPresenter()
{
    // Clears the key window only while it still points here, leaving any other installed presenter
    // alone.
    if (KeyWindow::rootPresenter() == this)
        KeyWindow::setRootPresenter(nullptr);
}

bool HeadlessAdPresenter::present(const HouseAd& ad, Report report)
{
    if (m_presentation.isActive())
        return false;
    m_presentation.start(std::move(report));
    m_ad = ad;
    ++m_presentations;
    QMetaObject::invokeMethod(
        this,
        [this, id = ad.id] {
            // The ad may already have ended before this queued call runs, for example through
            // closeEarly(); then nothing is reported.
            if (!m_presentation.isActive())
                return;
            m_presentation.report(Event::Presented);
            emit presented(id);
            if (m_viewer == Viewer::WatchToEnd)
                finish(true);
            else if (m_viewer == Viewer::CloseEarly)
                finish(false);
        },
        Qt::QueuedConnection);
    return true;
}

void HeadlessAdPresenter::click() { m_presentation.report(Event::Clicked); }

void HeadlessAdPresenter::finish(bool watchedToEnd)
{
    // dismissed is emitted only when an ad was actually on screen.
    if (m_presentation.end(watchedToEnd))
        emit dismissed(watchedToEnd);
}

} // namespace platform::ads
