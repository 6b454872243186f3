// A quit signal ends the app only after the input the window system already holds: the release of a
// click that came just before a logout's SIGTERM reaches its window while the window is still open, so
// the switch it flips is stored. More signals on top of the first change nothing.
#include "platform/QuitOnSignals.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>
#include <csignal>
#include <qpa/qwindowsysteminterface.h>

namespace {
// Notes what reaches it, in order.
class RecordingWindow : public QWindow {
public:
    QStringList seen;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: seen << QStringLiteral("press"); break;
        case QEvent::MouseButtonRelease: seen << QStringLiteral("release"); break;
        case QEvent::Close: seen << QStringLiteral("closed"); break;
        default: break;
        }
        return QWindow::event(event);
    }
};

// Queued as the window system queues input: handled by the event loop, not at once.
void queueMouse(QWindow* window, QEvent::Type type, Qt::MouseButtons buttons)
{
    const QPointF at(40, 40);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, at, window->mapToGlobal(at), buttons, Qt::LeftButton, type);
}
} // namespace

class TestQuitAfterInput : public QObject {
    Q_OBJECT
private slots:
    void queuedClickComesBeforeTheQuit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("times");
        QTest::newRow("SIGTERM") << SIGTERM << 1;
        QTest::newRow("SIGINT") << SIGINT << 1;
        QTest::newRow("SIGHUP") << SIGHUP << 1;
        QTest::newRow("SIGTERM three times") << SIGTERM << 3;
    }
    void queuedClickComesBeforeTheQuit()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, times);
        platform::QuitOnSignals quitSignals({SIGTERM, SIGINT, SIGHUP});
        QVERIFY(quitSignals.isValid());
        RecordingWindow window;
        window.resize(80, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The click is still queued when the signal arrives: both wait for the loop's next turn.
        queueMouse(&window, QEvent::MouseButtonPress, Qt::LeftButton);
        queueMouse(&window, QEvent::MouseButtonRelease, Qt::NoButton);
        for (int i = 0; i < times; ++i)
            QVERIFY(::raise(signalNumber) == 0);
        QVERIFY(window.seen.isEmpty());

        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(window.seen, QStringList({QStringLiteral("press"), QStringLiteral("release"), QStringLiteral("closed")}));
    }
};

QTEST_MAIN(TestQuitAfterInput)
#include "tst_quit_after_input.moc"
