/*
 * Tests the first use of Haptics::shared from eight threads at once. Every thread must get the
 * same instance. The process-wide FeedbackSink log must show each generator created exactly once
 * and then prepared, in a fixed order. After that, firing three generators must append exactly
 * their three events.
 */
#include "models/Haptics.h"

#include <QThread>
#include <QtTest>
#include <memory>
#include <vector>

using platform::FeedbackSink;

class TestHaptics : public QObject {
    Q_OBJECT
private slots:
    // First use from several threads at once: one instance, its seven generators created and all but
    // the notification one prepared, in order; later uses create nothing.
    void firstUseCreatesAllGeneratorsOnce()
    {
        // Empties the process-wide log before any call to shared(), so the expected list can be
        // compared from index 0.
        FeedbackSink::clear();
        // Each thread writes only its own slot, so the vector needs no lock.
        std::vector<Haptics*> seen(8, nullptr);
        std::vector<std::unique_ptr<QThread>> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back(QThread::create([&seen, i] { seen[i] = &Haptics::shared(); }));
        for (auto& thread : threads)
            thread->start();
        for (auto& thread : threads)
            QVERIFY(thread->wait(30000));
        for (Haptics* instance : seen)
            QCOMPARE(instance, &Haptics::shared());

        const QStringList expected{"create impact.soft",    "create impact.light",  "create impact.medium",
                                   "create impact.heavy",   "create impact.rigid",  "create notification",
                                   "create selection",      "prepare impact.soft",  "prepare impact.light",
                                   "prepare impact.medium", "prepare impact.heavy", "prepare impact.rigid",
                                   "prepare selection"};
        // An exact list match means a generator created twice by a racing thread would show up as
        // an extra entry.
        QCOMPARE(FeedbackSink::events(), expected);

        Haptics::shared().mediumGen().impactOccurred();
        Haptics::shared().notificationGen().notificationOccurred(platform::NotificationFeedbackType::Warning);
        Haptics::shared().selectionGen().selectionChanged();
        // mid(expected.size()) skips the 13 start-up entries and keeps only the three events just
        // fired.
        QCOMPARE(FeedbackSink::events().mid(expected.size()),
                 QStringList({"impact.medium", "notification.warning", "selection"}));
    }
};

QTEST_GUILESS_MAIN(TestHaptics)
#include "tst_haptics.moc"
