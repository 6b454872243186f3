#pragma once

#include "platform/ads/AdPresenter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace platform::ads {

// The full-screen ad layer of the app window. The window's QML overlay binds to the one instance: it is
// visible while `presenting`, shows `title` and `message` with the `secondsLeft` countdown, and calls
// close() from its close button. The countdown runs on the process clock, one second per step; at zero
// the ad has run to its end and closes itself (rewarded); closed before that, it earns nothing.
class AdOverlayPresenter : public QObject, public AdPresenter {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool presenting READ presenting NOTIFY presentingChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)
    Q_PROPERTY(int durationSeconds READ durationSeconds NOTIFY adChanged)
    Q_PROPERTY(QString title READ title NOTIFY adChanged)
    Q_PROPERTY(QString message READ message NOTIFY adChanged)

public:
    static AdOverlayPresenter& instance();
    // QML's way to the instance (owned by C++, never by the engine).
    static AdOverlayPresenter* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool present(const HouseAd& ad, Report report) override;

    bool presenting() const { return m_presentation.isActive(); }
    // Countdowns still waiting for their next second (one of a closed ad runs out its second); a
    // process that ends with one pending leaves its frame behind.
    int pendingCountdowns() const { return m_pendingCountdowns; }
    int secondsLeft() const { return m_secondsLeft; }
    int durationSeconds() const { return m_ad.durationSeconds; }
    QString title() const { return m_ad.title; }
    QString message() const { return m_ad.message; }

    // The close button: ends the ad now; before the countdown is over it earns no reward.
    Q_INVOKABLE void close();
    // A tap on the ad itself.
    Q_INVOKABLE void click();

signals:
    void presentingChanged();
    void secondsLeftChanged();
    void adChanged();

private:
    AdOverlayPresenter() = default;
    QCoro::Task<> runCountdown(quint64 presentation);
    void finish(bool watchedToEnd);

    Presentation m_presentation;
    HouseAd m_ad;
    int m_secondsLeft = 0;
    quint64 m_shown = 0; // number of the latest ad, so the countdown of an earlier one stops
    int m_pendingCountdowns = 0;
};

} // namespace platform::ads
