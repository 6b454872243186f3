#pragma once

#include "models/RawValue.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// The names of the interface's translated texts; the raw value of each is its case name.
enum class LocalizedKey {
    connected,
    disconnected,
    connecting,
    servers,
    settings,
    language,
    connection,
    dns,
    autoConnect,
    killSwitch,
    bypassRussianSites,
    about,
    version,
    done,
    general,
    developer,
    autoConnectDesc,
    killSwitchDesc,
    bypassDesc,
    selectLanguage,
    cisSection,
    internationalSection,
    privacyPolicy,
    earnTime,
    earnTimeSubtitle,
    watchAds,
    watchingAd,
    timeEarned,
    dailyLimitReached,
    freeTime,
};

inline constexpr int kLocalizedKeyCount = 30;

inline size_t qHash(LocalizedKey key, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(key), seed);
}

QString rawValue(LocalizedKey key);

// The key whose case name equals the string exactly, else none.
template <> std::optional<LocalizedKey> fromRawValue<LocalizedKey>(const QString& raw);
template <> std::span<const LocalizedKey> allCases<LocalizedKey>();

Q_DECLARE_METATYPE(LocalizedKey)
