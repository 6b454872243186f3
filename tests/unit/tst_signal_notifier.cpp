// Signals brought into the event loop: each arrives as received() on the loop, a signal ignored by
// whoever started the process stays ignored, and the former actions come back when the notifier goes.
#include "platform/SignalNotifier.h"

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

using platform::SignalNotifier;

namespace {
void (*actionOf(int number))(int)
{
    struct sigaction current {};
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

void formerHandler(int) {}
} // namespace

class TestSignalNotifier : public QObject {
    Q_OBJECT
private slots:
    void eachSignalArrivesInTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void eachSignalArrivesInTheEventLoop()
    {
        QFETCH(int, signalNumber);
        SignalNotifier notifier({SIGTERM, SIGINT, SIGHUP});
        QVERIFY(notifier.isValid());
        QSignalSpy received(&notifier, &SignalNotifier::received);
        // Twice before the loop runs: both are kept, in order.
        QVERIFY(::raise(signalNumber) == 0 && ::raise(signalNumber) == 0);
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
        QCOMPARE(received.at(1).at(0).toInt(), signalNumber);
    }

    void ignoredSignalStaysIgnoredAndFormerActionsComeBack()
    {
        const auto restore = qScopeGuard([] {
            std::signal(SIGHUP, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
        });
        std::signal(SIGHUP, SIG_IGN); // as nohup starts a program
        std::signal(SIGTERM, formerHandler);
        {
            SignalNotifier notifier({SIGHUP, SIGTERM});
            QVERIFY(notifier.isValid());
            QSignalSpy received(&notifier, &SignalNotifier::received);
            QVERIFY(actionOf(SIGHUP) == SIG_IGN);
            // Delivered in the order raised: the first to arrive shows the ignored one never came.
            QVERIFY(::raise(SIGHUP) == 0 && ::raise(SIGTERM) == 0);
            QVERIFY(received.wait());
            QCOMPARE(received.count(), 1);
            QCOMPARE(received.at(0).at(0).toInt(), SIGTERM);
        }
        QVERIFY(actionOf(SIGHUP) == SIG_IGN);
        QVERIFY(actionOf(SIGTERM) == formerHandler);
    }
};

QTEST_GUILESS_MAIN(TestSignalNotifier)
#include "tst_signal_notifier.moc"
