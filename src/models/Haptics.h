#pragma once

#include "platform/Feedback.h"

// The one process-wide set of feedback generators the screens share. They are created and prepared
// together on first use, so the first feedback of each kind plays without a delay, and live until
// the process ends. Callers play feedback on a generator directly, e.g.
// Haptics::shared().lightGen().impactOccurred().
class Haptics final {
public:
    // Created on first call; a first call from several threads at once still creates one instance.
    static Haptics& shared();

    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    platform::ImpactFeedbackGenerator& softGen() { return m_softGen; }
    platform::ImpactFeedbackGenerator& lightGen() { return m_lightGen; }
    platform::ImpactFeedbackGenerator& mediumGen() { return m_mediumGen; }
    platform::ImpactFeedbackGenerator& heavyGen() { return m_heavyGen; }
    platform::ImpactFeedbackGenerator& rigidGen() { return m_rigidGen; }
    platform::NotificationFeedbackGenerator& notificationGen() { return m_notificationGen; }
    platform::SelectionFeedbackGenerator& selectionGen() { return m_selectionGen; }

private:
    Haptics();

    // Declaration order is creation order.
    platform::ImpactFeedbackGenerator m_softGen{platform::ImpactStyle::Soft};
    platform::ImpactFeedbackGenerator m_lightGen{platform::ImpactStyle::Light};
    platform::ImpactFeedbackGenerator m_mediumGen{platform::ImpactStyle::Medium};
    platform::ImpactFeedbackGenerator m_heavyGen{platform::ImpactStyle::Heavy};
    platform::ImpactFeedbackGenerator m_rigidGen{platform::ImpactStyle::Rigid};
    platform::NotificationFeedbackGenerator m_notificationGen;
    platform::SelectionFeedbackGenerator m_selectionGen;
};
