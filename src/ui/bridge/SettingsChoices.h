#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The choices the settings screens list: the interface languages by section and the DNS providers, and
// which of them a stored setting shows as current (English / Cloudflare when it names none). The stored
// setting is never rewritten here.
class SettingsChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SettingsChoices(QObject* parent = nullptr) : QObject(parent) {}

    // The languages of "cis" or "international" in list order, each as {rawValue, flag, nativeName,
    // roundedFont, position}: position counts through both sections (0 to 23), roundedFont marks the
    // scripts shown in the rounded system face rather than the dot-matrix face.
    Q_INVOKABLE static QVariantList languages(const QString& section);
    // The language the stored value shows, in the same form.
    Q_INVOKABLE static QVariantMap currentLanguage(const QString& storedRaw);
    // Every DNS provider in card order.
    Q_INVOKABLE static QVariantList dnsProviders();
    // The raw value of the provider the stored value shows.
    Q_INVOKABLE static QString currentDNS(const QString& storedRaw);
};
