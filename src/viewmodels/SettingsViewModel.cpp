#include "viewmodels/SettingsViewModel.h"

#include "platform/AppGroupContainer.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>
#include <QVariant>

Q_LOGGING_CATEGORY(lcSettings, "braskvpn.settings")

namespace {

const QString kLanguageKey = QStringLiteral("selectedLanguage");
const QString kAutoConnectKey = QStringLiteral("autoConnect");
const QString kKillSwitchKey = QStringLiteral("killSwitch");
const QString kBypassKey = QStringLiteral("bypassRussianSites");
const QString kDNSKey = QStringLiteral("selectedDNS");

platform::UserDefaults& standard() { return platform::UserDefaults::standard(); }

// A stored value of another type reads as the default, as a typed settings binding does.
QString readString(const QString& key, const QString& fallback)
{
    const QVariant value = standard().object(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

bool readBool(const QString& key, bool fallback)
{
    const QVariant value = standard().object(key);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double: return value.toDouble() != 0;
    default: return fallback;
    }
}

// Stores the value and tells observers when what a read returns has changed.
template <typename T, typename Read, typename Signal>
void write(SettingsViewModel* model, const QString& key, const T& value, Read read, Signal changed)
{
    const T before = (model->*read)();
    if (!standard().setValue(key, QVariant::fromValue(value)))
        qCWarning(lcSettings) << "could not store setting" << key;
    if ((model->*read)() != before)
        emit(model->*changed)();
}

} // namespace

SettingsViewModel::SettingsViewModel(QObject* parent) : QObject(parent) { syncToSharedDefaults(); }

QString SettingsViewModel::selectedLanguageRaw() const { return readString(kLanguageKey, QStringLiteral("english")); }
void SettingsViewModel::setSelectedLanguageRaw(const QString& value)
{
    write(this, kLanguageKey, value, &SettingsViewModel::selectedLanguageRaw,
          &SettingsViewModel::selectedLanguageRawChanged);
}

bool SettingsViewModel::autoConnect() const { return readBool(kAutoConnectKey, false); }
void SettingsViewModel::setAutoConnect(bool value)
{
    write(this, kAutoConnectKey, value, &SettingsViewModel::autoConnect, &SettingsViewModel::autoConnectChanged);
}

bool SettingsViewModel::killSwitch() const { return readBool(kKillSwitchKey, false); }
void SettingsViewModel::setKillSwitch(bool value)
{
    write(this, kKillSwitchKey, value, &SettingsViewModel::killSwitch, &SettingsViewModel::killSwitchChanged);
}

bool SettingsViewModel::bypassRussianSites() const { return readBool(kBypassKey, true); }
void SettingsViewModel::setBypassRussianSites(bool value)
{
    write(this, kBypassKey, value, &SettingsViewModel::bypassRussianSites,
          &SettingsViewModel::bypassRussianSitesChanged);
}

QString SettingsViewModel::selectedDNSRaw() const { return readString(kDNSKey, QStringLiteral("cloudflare")); }
void SettingsViewModel::setSelectedDNSRaw(const QString& value)
{
    write(this, kDNSKey, value, &SettingsViewModel::selectedDNSRaw, &SettingsViewModel::selectedDNSRawChanged);
}

void SettingsViewModel::syncToSharedDefaults() const
{
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    if (!shared)
        return;
    shared->setString(kDNSKey, selectedDNSRaw());
    shared->setBool(kBypassKey, bypassRussianSites());
    shared->setBool(kKillSwitchKey, killSwitch());
}
