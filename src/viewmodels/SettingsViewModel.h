#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The user's persisted settings. Every property reads the app's standard defaults on each access (another
// instance or process may have changed them) and falls back to its default without storing it. A write
// reads back and notifies at once while the defaults writer thread stores it in order with every other
// queued write; should the store refuse it, the property reads the stored value again and notifies, so
// no screen shows a value that was not stored. Three settings are for the tunnel extension, which reads
// them from the app group's defaults: syncToSharedDefaults() copies them there and is called once on
// construction and by every screen right after it changes one of them.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedLanguageRaw READ selectedLanguageRaw WRITE setSelectedLanguageRaw NOTIFY
                   selectedLanguageRawChanged)
    Q_PROPERTY(bool autoConnect READ autoConnect WRITE setAutoConnect NOTIFY autoConnectChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch WRITE setKillSwitch NOTIFY killSwitchChanged)
    Q_PROPERTY(bool bypassRussianSites READ bypassRussianSites WRITE setBypassRussianSites NOTIFY
                   bypassRussianSitesChanged)
    Q_PROPERTY(QString selectedDNSRaw READ selectedDNSRaw WRITE setSelectedDNSRaw NOTIFY selectedDNSRawChanged)

public:
    explicit SettingsViewModel(QObject* parent = nullptr);

    // Stored as raw strings: a value naming no language or provider is kept as it is; readers fall back.
    QString selectedLanguageRaw() const;
    void setSelectedLanguageRaw(const QString& value);
    bool autoConnect() const;
    void setAutoConnect(bool value);
    bool killSwitch() const;
    void setKillSwitch(bool value);
    bool bypassRussianSites() const;
    void setBypassRussianSites(bool value);
    QString selectedDNSRaw() const;
    void setSelectedDNSRaw(const QString& value);

    // Copies "selectedDNS", "bypassRussianSites" and "killSwitch" into the app group's defaults, as they
    // are stored once the writes queued before it are done. Opens the suite afresh each time; does
    // nothing when it cannot be opened.
    Q_INVOKABLE void syncToSharedDefaults() const;

signals:
    void selectedLanguageRawChanged();
    void autoConnectChanged();
    void killSwitchChanged();
    void bypassRussianSitesChanged();
    void selectedDNSRawChanged();
};
