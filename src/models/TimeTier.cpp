/*
 * Maps each ad tier to a fixed package row by the enumeration's integer value, so kPackages must
 * list its rows in enum order.
 */
#include "models/TimeTier.h"

namespace {

struct Package {
    const char* rawValue;
    int adsRequired;
    int rewardSeconds;
};

// In the order of the enumeration.
constexpr Package kPackages[]{{"tier1", 1, 1800}, {"tier2", 2, 5400}, {"tier3", 4, 14400}};

const Package& package(TimeTier tier) { return kPackages[static_cast<int>(tier)]; }

} // namespace

QString rawValue(TimeTier tier) { return QString::fromLatin1(package(tier).rawValue); }

std::optional<TimeTier> timeTierFromRawValue(const QString& raw)
{
    for (TimeTier tier : kAllTimeTiers)
        if (rawValue(tier) == raw)
            return tier;
    return std::nullopt;
}

int adsRequired(TimeTier tier) { return package(tier).adsRequired; }

int rewardSeconds(TimeTier tier) { return package(tier).rewardSeconds; }

// Integer division floors the result: tier2 gives 5400 / 2 / 60 = 45, and tier3 gives 14400 / 4 /
// 60 = 60.
int minutesPerAd(TimeTier tier) { return rewardSeconds(tier) / adsRequired(tier) / 60; }
