#pragma once

#include <QObject>
#include <QStringList>

// What the QML tests need from outside QML: the recorded haptics and a house ad on the overlay.
class QmlTestSupport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QStringList feedbackEvents() const;
    Q_INVOKABLE int feedbackCount(const QString& event) const;
    Q_INVOKABLE void clearFeedback();

    // Shows a house ad of `seconds` on the window's ad layer; its reports land in adEvents().
    Q_INVOKABLE bool presentAd(const QString& title, int seconds);
    Q_INVOKABLE QStringList adEvents() const { return m_adEvents; }

    // Sets the connection-time credit in the process-wide credit store.
    Q_INVOKABLE void setCredit(double seconds);
    Q_INVOKABLE double credit() const;

    // House ads for the ad flow, shown on the window's ad layer: each loads at once and runs `seconds`.
    Q_INVOKABLE void serveHouseAds(int seconds);
    // Records `count` rewarded ads for today in the process-wide credit store.
    Q_INVOKABLE void recordAdsToday(int count);
    Q_INVOKABLE int adsToday() const;

private:
    QStringList m_adEvents;
};
