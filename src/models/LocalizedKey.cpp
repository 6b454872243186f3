/*
 * Pairs each LocalizedKey with its raw name in a constant table whose row order is checked against
 * the enumeration at compile time. rawValue indexes that table by the key's ordinal. fromRawValue
 * and allCases hand the same table to the shared rawvalue helpers, so all three agree as long as
 * the rows stay in order.
 */
#include "models/LocalizedKey.h"

#include <array>

namespace {

struct KeyRow {
    LocalizedKey value;
    const char* raw;
};

// Each raw string is spelled exactly as its case name, so fromRawValue accepts just these 30
// spellings, letter case included.
constexpr std::array<KeyRow, kLocalizedKeyCount> kKeys{{
    {LocalizedKey::connected, "connected"},
    {LocalizedKey::disconnected, "disconnected"},
    {LocalizedKey::connecting, "connecting"},
    {LocalizedKey::servers, "servers"},
    {LocalizedKey::settings, "settings"},
    {LocalizedKey::language, "language"},
    {LocalizedKey::connection, "connection"},
    {LocalizedKey::dns, "dns"},
    {LocalizedKey::autoConnect, "autoConnect"},
    {LocalizedKey::killSwitch, "killSwitch"},
    {LocalizedKey::bypassRussianSites, "bypassRussianSites"},
    {LocalizedKey::about, "about"},
    {LocalizedKey::version, "version"},
    {LocalizedKey::done, "done"},
    {LocalizedKey::general, "general"},
    {LocalizedKey::developer, "developer"},
    {LocalizedKey::autoConnectDesc, "autoConnectDesc"},
    {LocalizedKey::killSwitchDesc, "killSwitchDesc"},
    {LocalizedKey::bypassDesc, "bypassDesc"},
    {LocalizedKey::selectLanguage, "selectLanguage"},
    {LocalizedKey::cisSection, "cisSection"},
    {LocalizedKey::internationalSection, "internationalSection"},
    {LocalizedKey::privacyPolicy, "privacyPolicy"},
    {LocalizedKey::earnTime, "earnTime"},
    {LocalizedKey::earnTimeSubtitle, "earnTimeSubtitle"},
    {LocalizedKey::watchAds, "watchAds"},
    {LocalizedKey::watchingAd, "watchingAd"},
    {LocalizedKey::timeEarned, "timeEarned"},
    {LocalizedKey::dailyLimitReached, "dailyLimitReached"},
    {LocalizedKey::freeTime, "freeTime"},
}};

// The key column in row order; the assertion below keeps it equal to the enumeration's order.
constexpr auto kAllKeys = rawvalue::values(kKeys);
static_assert(rawvalue::inDeclarationOrder(kKeys), "the key rows must follow the enumeration");

} // namespace

// Indexes by ordinal; for example, dns is 7 and reads "dns". Valid only for the 30 declared keys.
QString rawValue(LocalizedKey key) {
    return QString::fromLatin1(kKeys[static_cast<size_t>(key)].raw);
}

template <> std::optional<LocalizedKey> fromRawValue<LocalizedKey>(const QString& raw) {
    return rawvalue::find(kKeys, raw);
}

template <> std::span<const LocalizedKey> allCases<LocalizedKey>() {
    return kAllKeys;
}
