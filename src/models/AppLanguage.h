#pragma once

#include "models/RawValue.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// The interface languages. The declaration order is the order of the picker's lists and of the text tables.
enum class AppLanguage {
    russian,
    ukrainian,
    belarusian,
    kazakh,
    uzbek,
    tajik,
    kyrgyz,
    turkmen,
    azerbaijani,
    armenian,
    georgian,
    moldovan,
    english,
    german,
    french,
    spanish,
    portuguese,
    chinese,
    japanese,
    korean,
    arabic,
    turkish,
    hindi,
    indonesian,
};

inline constexpr int kAppLanguageCount = 24;

inline size_t qHash(AppLanguage language, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(language), seed);
}

// The lower-case case name; the value that the language setting stores.
QString rawValue(AppLanguage language);
// The two regional-indicator symbols of the language's country.
QString flag(AppLanguage language);
// The language's name in its own script.
QString nativeName(AppLanguage language);
// "cis" or "international"; only compared, never shown.
QString section(AppLanguage language);

// Exact match only: no trimming, no case folding; anything else names no language.
template <> std::optional<AppLanguage> fromRawValue<AppLanguage>(const QString& raw);
template <> std::span<const AppLanguage> allCases<AppLanguage>();

// The languages of one section in declaration order, worked out afresh on each call.
QList<AppLanguage> cisLanguages();
QList<AppLanguage> internationalLanguages();

// The language a screen shows for the stored setting: English when the stored value names no language.
// The stored value itself is left as it is.
AppLanguage currentLanguage(const QString& storedRaw);

Q_DECLARE_METATYPE(AppLanguage)
