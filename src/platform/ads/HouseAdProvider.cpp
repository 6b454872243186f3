/*
 * Parses provider settings from JSON and runs an Idle, Loading, Ready state machine against times
 * the caller supplies. requestAd() records when the load finishes; update() compares the given
 * time with that moment, turning Loading into Ready (or back to Idle without fill) and Ready into
 * Idle on expiry. takeReadyAd() hands the ad over, and loaded ads rotate through a fixed
 * catalogue.
 */
#include "platform/ads/HouseAdProvider.h"

namespace platform::ads {

HouseAdSettings HouseAdSettings::fromJson(const QJsonObject& o)
{
    HouseAdSettings s;
    if (o.value(QStringLiteral("fill")).isBool())
        s.fill = o.value(QStringLiteral("fill")).toBool();
    const auto millis = [&](const char* key, std::chrono::milliseconds& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        // Negative or non-numeric values keep the default; fractions are truncated, so 1500.9
        // gives 1500 ms.
        if (v.isDouble() && v.toDouble() >= 0)
            out = std::chrono::milliseconds(qint64(v.toDouble()));
    };
    millis("load_delay_ms", s.loadDelay);
    millis("expiry_ms", s.expiry);
    const QJsonValue duration = o.value(QStringLiteral("duration_seconds"));
    // Durations below one second keep the default.
    if (duration.isDouble() && duration.toInt() >= 1)
        s.durationSeconds = duration.toInt();
    // A missing key yields an empty string, so it, "normal" and any unknown text keep Normal.
    const QString presentation = o.value(QStringLiteral("presentation")).toString();
    if (presentation == QLatin1String("fail"))
        s.presentation = Presentation::Fail;
    else if (presentation == QLatin1String("fail_then_dismiss"))
        s.presentation = Presentation::FailThenDismiss;
    if (o.value(QStringLiteral("callback_order")).toString() == QLatin1String("dismiss_then_finished"))
        s.callbackOrder = CallbackOrder::DismissThenFinished;
    return s;
}

const QList<HouseAd>& HouseAdProvider::catalogue()
{
    // The durations here are replaced by the settings' durationSeconds when an ad loads.
    static const QList<HouseAd> ads{
        {QStringLiteral("auto-server"), QStringLiteral("Let Auto choose"),
         QStringLiteral("The Auto entry connects you to the least-loaded server."), 0},
        {QStringLiteral("kill-switch"), QStringLiteral("Stay covered"),
         QStringLiteral("Turn on the kill switch in Settings to block traffic while the VPN reconnects."), 0},
        {QStringLiteral("packages"), QStringLiteral("Four ads, four hours"),
         QStringLiteral("The largest package earns the most time per ad."), 0},
    };
    return ads;
}

void HouseAdProvider::requestAd(const QDateTime& now)
{
    if (m_state != State::Idle)
        return;
    m_state = State::Loading;
    // With a load delay of 0 the ad is ready on the next update().
    m_changeAt = now.addMSecs(m_settings.loadDelay.count());
}

HouseAdProvider::Change HouseAdProvider::update(const QDateTime& now)
{
    switch (m_state) {
    case State::Idle:
        return Change::None;
    case State::Loading:
        if (now < m_changeAt)
            return Change::None;
        if (!m_settings.fill) {
            m_state = State::Idle;
            return Change::FailedToLoad;
        }
        m_state = State::Ready;
        // The counter survives reset(), so loads keep cycling 0, 1, 2, 0, and so on.
        m_ad = catalogue().at(m_nextAd++ % catalogue().size());
        m_ad.durationSeconds = m_settings.durationSeconds;
        if (m_settings.expiry.count() > 0)
            m_changeAt = m_changeAt.addMSecs(m_settings.expiry.count());
        else
            m_changeAt = {};
        // A load and an expiry that both passed since the last look report as the load; the expiry
        // shows on the next look.
        return Change::Loaded;
    case State::Ready:
        // An invalid time means the ad never expires.
        if (m_changeAt.isValid() && now >= m_changeAt) {
            m_state = State::Idle;
            return Change::Expired;
        }
        return Change::None;
    }
    // Reached only for a State value outside the enum.
    return Change::None;
}

std::optional<QDateTime> HouseAdProvider::nextChangeAt() const
{
    // A ready ad without expiry has nothing pending, so the SDK's wake-up timer stops.
    if (m_state == State::Idle || !m_changeAt.isValid())
        return std::nullopt;
    return m_changeAt;
}

std::optional<HouseAd> HouseAdProvider::takeReadyAd()
{
    if (m_state != State::Ready)
        return std::nullopt;
    m_state = State::Idle;
    return m_ad;
}

void HouseAdProvider::reset()
{
    m_state = State::Idle;
    m_changeAt = {};
    m_settings = {};
}

} // namespace platform::ads
