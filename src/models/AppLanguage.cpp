/*
 * Maps each interface language to its stored raw name, flag, native name and picker section
 * through one constant table indexed by the enumeration value. fromRawValue and allCases hand the
 * same table to the shared rawvalue helpers. The two section lists filter the languages by their
 * section text, and currentLanguage turns a stored setting into a language.
 */
#include "models/AppLanguage.h"

#include <array>

namespace {

const char kCis[] = "cis";
const char kInternational[] = "international";

// raw and section are read back as Latin-1 and the other two as UTF-8, so only flag and nativeName
// may hold non-ASCII bytes.
struct LanguageInfo {
    AppLanguage value;
    const char* raw;
    const char* flag;       // UTF-8
    const char* nativeName; // UTF-8
    const char* section;
};

// In declaration order; the Uzbek name has U+02BB MODIFIER LETTER TURNED COMMA after the O.
constexpr std::array<LanguageInfo, kAppLanguageCount> kLanguages{{
    {AppLanguage::russian, "russian", "🇷🇺", "Русский", kCis},                   // RU
    {AppLanguage::ukrainian, "ukrainian", "🇺🇦", "Українська", kCis},            // UA
    {AppLanguage::belarusian, "belarusian", "🇧🇾", "Беларуская", kCis},          // BY
    {AppLanguage::kazakh, "kazakh", "🇰🇿", "Қазақша", kCis},                     // KZ
    {AppLanguage::uzbek, "uzbek", "🇺🇿", "Oʻzbek", kCis},                        // UZ
    {AppLanguage::tajik, "tajik", "🇹🇯", "Тоҷикӣ", kCis},                        // TJ
    {AppLanguage::kyrgyz, "kyrgyz", "🇰🇬", "Кыргызча", kCis},                    // KG
    {AppLanguage::turkmen, "turkmen", "🇹🇲", "Türkmen", kCis},                   // TM
    {AppLanguage::azerbaijani, "azerbaijani", "🇦🇿", "Azərbaycan", kCis},        // AZ
    {AppLanguage::armenian, "armenian", "🇦🇲", "Հայերեն", kCis},                 // AM
    {AppLanguage::georgian, "georgian", "🇬🇪", "ქართული", kCis},                 // GE
    {AppLanguage::moldovan, "moldovan", "🇲🇩", "Moldovenească", kCis},           // MD
    {AppLanguage::english, "english", "🇬🇧", "English", kInternational},         // GB
    {AppLanguage::german, "german", "🇩🇪", "Deutsch", kInternational},           // DE
    {AppLanguage::french, "french", "🇫🇷", "Français", kInternational},          // FR
    {AppLanguage::spanish, "spanish", "🇪🇸", "Español", kInternational},         // ES
    {AppLanguage::portuguese, "portuguese", "🇧🇷", "Português", kInternational}, // BR
    {AppLanguage::chinese, "chinese", "🇨🇳", "中文", kInternational},            // CN
    {AppLanguage::japanese, "japanese", "🇯🇵", "日本語", kInternational},        // JP
    {AppLanguage::korean, "korean", "🇰🇷", "한국어", kInternational},            // KR
    {AppLanguage::arabic, "arabic", "🇸🇦", "العربية", kInternational},           // SA
    {AppLanguage::turkish, "turkish", "🇹🇷", "Türkçe", kInternational},          // TR
    {AppLanguage::hindi, "hindi", "🇮🇳", "हिन्दी", kInternational},               // IN
    {AppLanguage::indonesian, "indonesian", "🇮🇩", "Indonesia", kInternational}, // ID
}};

// The language column of the table, in row order; allCases returns a span over it.
constexpr auto kAllLanguages = rawvalue::values(kLanguages);
// info() indexes the rows by ordinal, so without this check a row out of place would hand one
// language another's name, flag or section.
static_assert(rawvalue::inDeclarationOrder(kLanguages), "the language rows must follow the enumeration");

// Precondition: language is one of the 24 declared cases, because the row index is its ordinal;
// for example, kazakh is 3.
const LanguageInfo& info(AppLanguage language) {
    return kLanguages[static_cast<size_t>(language)];
}

// Keeps, in declaration order, each language whose section text equals wanted byte for byte. That
// gives russian through moldovan (12) for the CIS list and english through indonesian (12) for the
// international one.
QList<AppLanguage> languagesOfSection(const char* wanted) {
    QList<AppLanguage> out;
    for (AppLanguage language : kAllLanguages) {
        if (qstrcmp(info(language).section, wanted) == 0)
            out.append(language);
    }
    return out;
}

} // namespace

QString rawValue(AppLanguage language) {
    return QString::fromLatin1(info(language).raw);
}

QString flag(AppLanguage language) {
    return QString::fromUtf8(info(language).flag);
}

QString nativeName(AppLanguage language) {
    return QString::fromUtf8(info(language).nativeName);
}

QString section(AppLanguage language) {
    return QString::fromLatin1(info(language).section);
}

template <> std::optional<AppLanguage> fromRawValue<AppLanguage>(const QString& raw) {
    return rawvalue::find(kLanguages, raw);
}

// A view of a constexpr array with static storage, so the span stays valid for the whole run.
template <> std::span<const AppLanguage> allCases<AppLanguage>() {
    return kAllLanguages;
}

QList<AppLanguage> cisLanguages() {
    return languagesOfSection(kCis);
}

QList<AppLanguage> internationalLanguages() {
    return languagesOfSection(kInternational);
}

// For example, "german" gives german, while "German" or "" gives english.
AppLanguage currentLanguage(const QString& storedRaw) {
    return fromRawValue<AppLanguage>(storedRaw).value_or(AppLanguage::english);
}
