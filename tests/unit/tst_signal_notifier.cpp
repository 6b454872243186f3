// Signals brought into the event loop: each arrives as received() on the loop, a signal ignored by
// whoever started the process stays ignored, and one that comes after the notifier is gone is swallowed.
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

    void ignoredSignalStaysIgnored()
    {
        const auto restore = qScopeGuard([] { std::signal(SIGHUP, SIG_DFL); });
        std::signal(SIGHUP, SIG_IGN); // as nohup starts a program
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
    }

    // A signal that comes while the process winds down, after its notifier is gone, must not end it
    // half way through; and a notifier made later does not hear of it.
    void signalAfterTheNotifierIsSwallowed_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalAfterTheNotifierIsSwallowed()
    {
        QFETCH(int, signalNumber);
        std::signal(SIGTERM, formerHandler);
        {
            SignalNotifier notifier({SIGTERM, SIGINT, SIGHUP});
            QVERIFY(notifier.isValid());
        }
        // With the default action back, this would end the test process here.
        QVERIFY(::raise(signalNumber) == 0 && ::raise(signalNumber) == 0);
        QVERIFY(actionOf(signalNumber) != SIG_DFL && actionOf(signalNumber) != formerHandler);

        SignalNotifier next({SIGTERM, SIGINT, SIGHUP, SIGUSR1});
        QSignalSpy received(&next, &SignalNotifier::received);
        QVERIFY(::raise(SIGUSR1) == 0);
        QVERIFY(received.wait());
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), SIGUSR1);
    }
};

QTEST_GUILESS_MAIN(TestSignalNotifier)
#include "tst_signal_notifier.moc"
