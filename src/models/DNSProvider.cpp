/*
 * Backs each DNSProvider case with one row of constant strings, indexed directly by the case's
 * numeric value. The accessors read their row's field as Latin-1, and fromRawValue compares raw
 * values exactly.
 */
#include "models/DNSProvider.h"

#include <iterator>

namespace {

struct Row {
    const char* rawValue;
    const char* displayName;
    const char* primaryAddress;
    const char* iconName;
};

// Indexed by DNSProvider::Case.
constexpr Row kRows[] = {
    {"cloudflare", "Cloudflare", "1.1.1.1", "shield.checkered"},
    {"google", "Google", "8.8.8.8", "magnifyingglass"},
    {"quad9", "Quad9", "9.9.9.9", "lock.shield"},
    {"adguard", "AdGuard", "94.140.14.14", "hand.raised"},
};
// Ties the row count to the last case, adguard (value 3), so four rows.
static_assert(std::size(kRows) == DNSProvider::adguard + 1, "one row per case");

const Row& row(DNSProvider::Case value) { return kRows[value]; }

} // namespace

// A linear scan in declaration order; "quad9" gives quad9, while "Quad9" or "" gives nullopt.
std::optional<DNSProvider> DNSProvider::fromRawValue(const QString& rawValue)
{
    for (const DNSProvider provider : allCases()) {
        if (rawValue == QLatin1String(row(provider.value()).rawValue))
            return provider;
    }
    return std::nullopt;
}

const std::array<DNSProvider, 4>& DNSProvider::allCases()
{
    static constexpr std::array<DNSProvider, 4> cases{cloudflare, google, quad9, adguard};
    return cases;
}

QString DNSProvider::rawValue() const { return QLatin1String(row(m_case).rawValue); }
QString DNSProvider::displayName() const { return QLatin1String(row(m_case).displayName); }
QString DNSProvider::primaryAddress() const { return QLatin1String(row(m_case).primaryAddress); }
QString DNSProvider::iconName() const { return QLatin1String(row(m_case).iconName); }
