#include "models/TimeTier.h"

QString rawValue(TimeTier tier)
{
    switch (tier) {
    case TimeTier::tier1:
        return QStringLiteral("tier1");
    case TimeTier::tier2:
        return QStringLiteral("tier2");
    case TimeTier::tier3:
        return QStringLiteral("tier3");
    }
    return {};
}

std::optional<TimeTier> timeTierFromRawValue(const QString& raw)
{
    for (TimeTier tier : kAllTimeTiers)
        if (rawValue(tier) == raw)
            return tier;
    return std::nullopt;
}

int adsRequired(TimeTier tier)
{
    switch (tier) {
    case TimeTier::tier1:
        return 1;
    case TimeTier::tier2:
        return 2;
    case TimeTier::tier3:
        return 4;
    }
    return 0;
}

int rewardSeconds(TimeTier tier)
{
    switch (tier) {
    case TimeTier::tier1:
        return 1800;
    case TimeTier::tier2:
        return 5400;
    case TimeTier::tier3:
        return 14400;
    }
    return 0;
}

int minutesPerAd(TimeTier tier) { return rewardSeconds(tier) / adsRequired(tier) / 60; }
