/*
 * Builds the plain maps and lists the settings QML reads for languages and DNS providers from the
 * model enums. Stored raw values are resolved to a current choice.
 */
#include "SettingsChoices.h"

#include "models/AppLanguage.h"
#include "models/DNSProvider.h"

namespace {
// These five languages get the rounded face, and every other language gets the dot-matrix face.
bool usesRoundedFont(AppLanguage language)
{
    switch (language) {
    case AppLanguage::chinese:
    case AppLanguage::japanese:
    case AppLanguage::korean:
    case AppLanguage::arabic:
    case AppLanguage::hindi: return true;
    default: return false;
    }
}

QVariantMap describe(AppLanguage language)
{
    // Position is the enum's underlying value, so it counts across both sections.
    return {{QStringLiteral("rawValue"), rawValue(language)},
            {QStringLiteral("flag"), flag(language)},
            {QStringLiteral("nativeName"), nativeName(language)},
            {QStringLiteral("roundedFont"), usesRoundedFont(language)},
            {QStringLiteral("position"), static_cast<int>(language)}};
}
} // namespace

QVariantList SettingsChoices::languages(const QString& section)
{
    QVariantList list;
    for (AppLanguage language : allCases<AppLanguage>()) {
        // The parameter named section hides the free function, so the global qualifier is needed.
        if (::section(language) == section)
            list.append(describe(language));
    }
    return list;
}

QVariantMap SettingsChoices::currentLanguage(const QString& storedRaw)
{
    // The static member of the same name would otherwise be called, recursing into itself.
    return describe(::currentLanguage(storedRaw));
}

QVariantList SettingsChoices::dnsProviders()
{
    QVariantList list;
    for (const DNSProvider& provider : DNSProvider::allCases())
        list.append(QVariant::fromValue(provider));
    return list;
}

QString SettingsChoices::currentDNS(const QString& storedRaw)
{
    // An empty or unknown stored value shows Cloudflare.
    return DNSProvider::fromRawValue(storedRaw).value_or(DNSProvider::cloudflare).rawValue();
}
