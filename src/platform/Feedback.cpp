/*
 * Records each haptic call as a text event in one process-wide list guarded by a mutex, so tests
 * can read back in order what was asked. The generators only append: constructing one adds "create
 * …", prepare() adds "prepare …", and the occurrence adds the bare name, with impact names built
 * from the style kept in m_style.
 */
#include "platform/Feedback.h"

#include <QMutex>

namespace platform {

namespace {
// One lock shared by every FeedbackSink method, so a record from one thread never lands halfway
// through another thread's read or clear.
QMutex mutex;
QStringList& store()
{
    // Function-local static, built on first use rather than during static initialization.
    static QStringList events;
    return events;
}

QString impactName(ImpactStyle style)
{
    switch (style) {
    case ImpactStyle::Soft: return QStringLiteral("impact.soft");
    case ImpactStyle::Light: return QStringLiteral("impact.light");
    case ImpactStyle::Medium: return QStringLiteral("impact.medium");
    case ImpactStyle::Heavy: return QStringLiteral("impact.heavy");
    case ImpactStyle::Rigid: return QStringLiteral("impact.rigid");
    }
    // Reached only by a value outside the five enumerators, such as one made by a cast.
    return QStringLiteral("impact");
}
} // namespace

QStringList FeedbackSink::events()
{
    QMutexLocker lock(&mutex);
    // Returns a copy taken under the lock, which the caller may go on reading while others record.
    return store();
}

void FeedbackSink::clear()
{
    QMutexLocker lock(&mutex);
    store().clear();
}

void FeedbackSink::record(const QString& event)
{
    QMutexLocker lock(&mutex);
    store().append(event);
}

int FeedbackSink::count(const QString& event)
{
    QMutexLocker lock(&mutex);
    return int(store().count(event));
}

ImpactFeedbackGenerator::ImpactFeedbackGenerator(ImpactStyle style) : m_style(style)
{
    FeedbackSink::record(QStringLiteral("create ") + impactName(style));
}
void ImpactFeedbackGenerator::prepare() { FeedbackSink::record(QStringLiteral("prepare ") + impactName(m_style)); }
void ImpactFeedbackGenerator::impactOccurred() { FeedbackSink::record(impactName(m_style)); }

NotificationFeedbackGenerator::NotificationFeedbackGenerator()
{
    FeedbackSink::record(QStringLiteral("create notification"));
}
void NotificationFeedbackGenerator::prepare() { FeedbackSink::record(QStringLiteral("prepare notification")); }
void NotificationFeedbackGenerator::notificationOccurred(NotificationFeedbackType type)
{
    switch (type) {
    case NotificationFeedbackType::Success: FeedbackSink::record(QStringLiteral("notification.success")); break;
    case NotificationFeedbackType::Warning: FeedbackSink::record(QStringLiteral("notification.warning")); break;
    case NotificationFeedbackType::Error: FeedbackSink::record(QStringLiteral("notification.error")); break;
    }
}

SelectionFeedbackGenerator::SelectionFeedbackGenerator() { FeedbackSink::record(QStringLiteral("create selection")); }
void SelectionFeedbackGenerator::prepare() { FeedbackSink::record(QStringLiteral("prepare selection")); }
void SelectionFeedbackGenerator::selectionChanged() { FeedbackSink::record(QStringLiteral("selection")); }

} // namespace platform
