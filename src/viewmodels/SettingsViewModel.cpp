#include "viewmodels/SettingsViewModel.h"

#include "platform/AppGroupContainer.h"
#include "platform/DefaultsWriter.h"
#include "platform/UserDefaults.h"

#include <QFutureWatcher>
#include <QVariant>

namespace {

const QString kLanguageKey = QStringLiteral("selectedLanguage");
const QString kAutoConnectKey = QStringLiteral("autoConnect");
const QString kKillSwitchKey = QStringLiteral("killSwitch");
const QString kBypassKey = QStringLiteral("bypassRussianSites");
const QString kDNSKey = QStringLiteral("selectedDNS");

// What the three settings the tunnel reads are while nothing is stored for them.
const QString kDefaultDNS = QStringLiteral("cloudflare");
constexpr bool kDefaultBypass = true;
constexpr bool kDefaultKillSwitch = false;

platform::UserDefaults& standard() { return platform::UserDefaults::standard(); }

// A stored value of another type reads as the default, as a typed settings binding does.
QString stringSetting(const QVariant& value, const QString& fallback)
{
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

bool boolSetting(const QVariant& value, bool fallback)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double: return value.toDouble() != 0;
    default: return fallback;
    }
}

QString readString(const QString& key, const QString& fallback) { return stringSetting(standard().object(key), fallback); }
bool readBool(const QString& key, bool fallback) { return boolSetting(standard().object(key), fallback); }

// Stores the value: reads return it at once and observers hear of the change at once, while the file
// is written off the GUI thread. A write the store refuses is taken back: the setting reads as stored
// again and observers hear of that too, so a switch bound to it flips back.
template <typename T, typename Read, typename Signal>
void write(SettingsViewModel* model, const QString& key, const T& value, Read read, Signal changed)
{
    const T before = (model->*read)();
    const QFuture<bool> stored = standard().setValueLater(key, QVariant::fromValue(value));
    if ((model->*read)() != before)
        emit(model->*changed)();
    auto* watcher = new QFutureWatcher<bool>(model);
    QObject::connect(watcher, &QFutureWatcherBase::finished, model, [=] {
        watcher->deleteLater();
        // The writer has said why in one line.
        if (watcher->result())
            return;
        if ((model->*read)() != value)
            emit(model->*changed)();
    });
    watcher->setFuture(stored);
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

bool SettingsViewModel::killSwitch() const { return readBool(kKillSwitchKey, kDefaultKillSwitch); }
void SettingsViewModel::setKillSwitch(bool value)
{
    write(this, kKillSwitchKey, value, &SettingsViewModel::killSwitch, &SettingsViewModel::killSwitchChanged);
}

bool SettingsViewModel::bypassRussianSites() const { return readBool(kBypassKey, kDefaultBypass); }
void SettingsViewModel::setBypassRussianSites(bool value)
{
    write(this, kBypassKey, value, &SettingsViewModel::bypassRussianSites,
          &SettingsViewModel::bypassRussianSitesChanged);
}

QString SettingsViewModel::selectedDNSRaw() const { return readString(kDNSKey, kDefaultDNS); }
void SettingsViewModel::setSelectedDNSRaw(const QString& value)
{
    write(this, kDNSKey, value, &SettingsViewModel::selectedDNSRaw, &SettingsViewModel::selectedDNSRawChanged);
}

void SettingsViewModel::syncToSharedDefaults() const
{
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    if (!shared)
        return;
    // The copy runs on the defaults writer after every settings write queued before it, and reads the
    // standard file then: it copies what was stored, never a value whose write may still fail.
    const QString standardName = standard().suiteName();
    const QString standardDir = standard().directory();
    const QString sharedName = shared->suiteName();
    const QString sharedDir = shared->directory();
    platform::DefaultsWriter::enqueue({shared->filePath()}, [=] {
        const platform::UserDefaults stored(standardName, standardDir);
        platform::UserDefaults mirror(sharedName, sharedDir);
        return mirror.setValuesUnlessLocked(
            {{kDNSKey, stringSetting(stored.storedObject(kDNSKey), kDefaultDNS)},
             {kBypassKey, boolSetting(stored.storedObject(kBypassKey), kDefaultBypass)},
             {kKillSwitchKey, boolSetting(stored.storedObject(kKillSwitchKey), kDefaultKillSwitch)}});
    });
}
