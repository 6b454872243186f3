#pragma once

#include <QString>
#include <array>
#include <optional>

// The three ad packages the user can watch for connection time. A package cut short credits
// kSecondsPerCutShortAd for each completed ad instead, so only a whole tier2 or tier3 earns its bonus.
enum class TimeTier { tier1, tier2, tier3 };

inline constexpr std::array<TimeTier, 3> kAllTimeTiers{TimeTier::tier1, TimeTier::tier2, TimeTier::tier3};
inline constexpr int kSecondsPerCutShortAd = 1800;

// "tier1", "tier2", "tier3": also the identifier.
QString rawValue(TimeTier tier);
// nullopt for any other text.
std::optional<TimeTier> timeTierFromRawValue(const QString& raw);
// Ads in the package: 1, 2, 4.
int adsRequired(TimeTier tier);
// Credit for the whole package: 1800, 5400, 14400 seconds.
int rewardSeconds(TimeTier tier);
// What one ad of a whole package is worth, as the tier card shows it: 30, 45, 60 minutes.
int minutesPerAd(TimeTier tier);
