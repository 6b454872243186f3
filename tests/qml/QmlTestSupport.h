#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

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

    // The settings mirror in the app group's defaults as a second process (the tunnel's side) reads it:
    // selectedDNS, bypassRussianSites, killSwitch, and autoConnect / selectedLanguage (null, never mirrored).
    Q_INVOKABLE QVariantMap readSharedMirror() const;

    // Sets the connection-time credit in the process-wide credit store.
    Q_INVOKABLE void setCredit(double seconds);

private:
    QStringList m_adEvents;
};
