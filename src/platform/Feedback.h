#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Haptic feedback generators. A desktop has no haptic engine: every call is recorded in the
// FeedbackSink (tests read it) and otherwise does nothing.
enum class ImpactStyle { Soft, Light, Medium, Heavy, Rigid };
enum class NotificationFeedbackType { Success, Warning, Error };

class FeedbackSink {
public:
    // Events in the order they happened, e.g. "create impact.medium", "prepare impact.medium",
    // "impact.medium", "notification.warning", "selection".
    static QStringList events();
    static void clear();
    static void record(const QString& event);
    // Events of one kind only (those equal to `event`).
    static int count(const QString& event);
};

class ImpactFeedbackGenerator {
public:
    explicit ImpactFeedbackGenerator(ImpactStyle style);
    void prepare();
    void impactOccurred();
    ImpactStyle style() const { return m_style; }

private:
    ImpactStyle m_style;
};

class NotificationFeedbackGenerator {
public:
    NotificationFeedbackGenerator();
    void prepare();
    void notificationOccurred(NotificationFeedbackType type);
};

class SelectionFeedbackGenerator {
public:
    SelectionFeedbackGenerator();
    void prepare();
    void selectionChanged();
};

} // namespace platform
