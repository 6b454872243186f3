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
    if (m_report)
        return false;
    m_report = std::move(report);
    m_ad = ad;
    m_ad.durationSeconds = std::max(1, ad.durationSeconds);
    m_secondsLeft = m_ad.durationSeconds;
    const quint64 presentation = ++m_presentation;
    emit adChanged();
    emit secondsLeftChanged();
    emit presentingChanged();
    m_report(Event::Presented);
    runCountdown(presentation);
    return true;
}

QCoro::Task<> AdOverlayPresenter::runCountdown(quint64 presentation)
{
    QPointer<AdOverlayPresenter> self(this);
    while (true) {
        co_await Clock::current().sleep(std::chrono::seconds(1));
        if (!self || self->m_presentation != presentation || !self->m_report)
            co_return;
        --self->m_secondsLeft;
        emit self->secondsLeftChanged();
        if (self->m_secondsLeft <= 0) {
            self->finish(true);
            co_return;
        }
    }
}

void AdOverlayPresenter::close() { finish(false); }

void AdOverlayPresenter::click()
{
    if (m_report)
        m_report(Event::Clicked);
}

void AdOverlayPresenter::finish(bool watchedToEnd)
{
    if (!m_report)
        return;
    const Report report = std::exchange(m_report, nullptr);
    if (watchedToEnd)
        report(Event::Completed);
    report(Event::Closed);
    emit presentingChanged();
}

} // namespace platform::ads
