/*
 * Shows one house ad at a time. present() starts the presentation, announces the new state to QML
 * and starts a countdown coroutine that ticks once a second on the process clock until it reaches
 * zero or the ad is closed. Each presentation takes a new number from m_shown, so a countdown left
 * over from a closed ad finds on its next tick that it is stale and stops.
 */
#include "platform/ads/AdOverlayPresenter.h"

#include "platform/Clock.h"

#include <QJSEngine>
#include <QPointer>

namespace platform::ads {

AdOverlayPresenter& AdOverlayPresenter::instance()
{
    static AdOverlayPresenter* presenter = new AdOverlayPresenter;
    return *presenter;
}

AdOverlayPresenter* AdOverlayPresenter::create(QQmlEngine*, QJSEngine*)
{
    AdOverlayPresenter* presenter = &instance();
    QJSEngine::setObjectOwnership(presenter, QJSEngine::CppOwnership);
    return presenter;
}

bool AdOverlayPresenter::present(const HouseAd& ad, Report report)
{
    if (m_presentation.isActive())
        return false;
    m_presentation.start(std::move(report));
    m_ad = ad;
    // A duration of zero or less becomes one second, so the countdown always has at least one
    // step.
    m_ad.durationSeconds = std::max(1, ad.durationSeconds);
    m_secondsLeft = m_ad.durationSeconds;
    const quint64 presentation = ++m_shown;
    emit adChanged();
    emit secondsLeftChanged();
    emit presentingChanged();
    m_presentation.report(Event::Presented);
    runCountdown(presentation);
    return true;
}

QCoro::Task<> AdOverlayPresenter::runCountdown(quint64 presentation)
{
    QPointer<AdOverlayPresenter> self(this);
    ++m_pendingCountdowns;
    while (true) {
        co_await Clock::current().sleep(std::chrono::seconds(1));
        // If the presenter has been destroyed, the coroutine returns without touching its counter.
        if (!self)
            co_return;
        // A newer ad or a close since the last tick ends this countdown without a reward.
        if (self->m_shown != presentation || !self->m_presentation.isActive()) {
            --self->m_pendingCountdowns;
            co_return;
        }
        --self->m_secondsLeft;
        emit self->secondsLeftChanged();
        if (self->m_secondsLeft <= 0) {
            --self->m_pendingCountdowns;
            self->finish(true);
            co_return;
        }
    }
}

void AdOverlayPresenter::close() { finish(false); }

void AdOverlayPresenter::click() { m_presentation.report(Event::Clicked); }

void AdOverlayPresenter::finish(bool watchedToEnd)
{
    if (m_presentation.end(watchedToEnd))
        emit presentingChanged();
}

} // namespace platform::ads
