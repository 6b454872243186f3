/*
 * Forwards QML's feedback calls to the generators that Haptics::shared() holds, one generator per
 * kind. The two fresh variants build a temporary generator instead.
 */
#include "HapticsFacade.h"

#include "models/Haptics.h"

void HapticsFacade::softImpact()
{
    Haptics::shared().softGen().impactOccurred();
}
void HapticsFacade::lightImpact()
{
    Haptics::shared().lightGen().impactOccurred();
}
void HapticsFacade::mediumImpact()
{
    Haptics::shared().mediumGen().impactOccurred();
}
void HapticsFacade::successNotification()
{
    Haptics::shared().notificationGen().notificationOccurred(platform::NotificationFeedbackType::Success);
}
void HapticsFacade::warningNotification()
{
    Haptics::shared().notificationGen().notificationOccurred(platform::NotificationFeedbackType::Warning);
}
void HapticsFacade::selectionChanged()
{
    Haptics::shared().selectionGen().selectionChanged();
}
void HapticsFacade::freshLightImpact()
{
    // The generator exists only for this statement and is destroyed right after it plays.
    platform::ImpactFeedbackGenerator(platform::ImpactStyle::Light).impactOccurred();
}
void HapticsFacade::freshMediumImpact()
{
    platform::ImpactFeedbackGenerator(platform::ImpactStyle::Medium).impactOccurred();
}
