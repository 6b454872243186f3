// The window and its frame (the window manager's title bar and borders) always fit the screen's available
// area: size and minimum size are cut to it, and a window that reaches past an edge is moved back inside.
#include "WindowPlacement.h"

#include <QScreen>
#include <QWindow>
#include <QtTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void fitsTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QSize>("expectedMinimum");
        QTest::newRow("room enough") << QRect(100, 50, 390, 844) << QRect(0, 0, 1920, 1080) << QMargins() << QRect(100, 50, 390, 844)
                                     << QSize(320, 568);
        // 1280 x 1024 at scale 2, less a 32-point panel: 640 x 480 points.
        QTest::newRow("scaled screen") << QRect(0, 32, 390, 844) << QRect(0, 32, 640, 480) << QMargins() << QRect(0, 32, 390, 480)
                                       << QSize(320, 480);
        QTest::newRow("past the bottom right")
            << QRect(1700, 900, 390, 844) << QRect(0, 0, 1920, 1080) << QMargins() << QRect(1530, 236, 390, 844) << QSize(320, 568);
        QTest::newRow("above a top panel")
            << QRect(10, 0, 390, 600) << QRect(0, 40, 1024, 728) << QMargins() << QRect(10, 40, 390, 600) << QSize(320, 568);
        QTest::newRow("narrower than the minimum")
            << QRect(0, 0, 390, 844) << QRect(0, 0, 300, 500) << QMargins() << QRect(0, 0, 300, 500) << QSize(300, 500);
        QTest::newRow("second screen") << QRect(1900, 100, 390, 844) << QRect(1920, 0, 1280, 1024)
                                       << QMargins() << QRect(1920, 100, 390, 844) << QSize(320, 568);
        // With a title bar of 28 and borders of 2: the frame, not just the window, stays inside.
        const QMargins titleBar(2, 28, 2, 2);
        QTest::newRow("title bar on a roomy screen")
            << QRect(100, 0, 390, 844) << QRect(0, 0, 1920, 1080) << titleBar << QRect(100, 28, 390, 844) << QSize(320, 568);
        // 320 x 568 at scale 2: 160 x 284 points.
        QTest::newRow("title bar on a small scaled screen")
            << QRect(0, 0, 390, 844) << QRect(0, 0, 160, 284) << titleBar << QRect(2, 28, 156, 254) << QSize(156, 254);
        QTest::newRow("title bar under a top panel")
            << QRect(300, 20, 390, 600) << QRect(0, 40, 1024, 728) << titleBar << QRect(300, 68, 390, 600) << QSize(320, 568);
        QTest::newRow("frame past the bottom right")
            << QRect(1700, 900, 390, 844) << QRect(0, 0, 1920, 1080) << titleBar << QRect(1528, 234, 390, 844) << QSize(320, 568);
    }

    void fitsTheAvailableArea()
    {
        QFETCH(QRect, geometry);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QFETCH(QSize, expectedMinimum);
        const WindowPlacement::Fit fit = WindowPlacement::fit(geometry, QSize(320, 568), available, frame);
        QCOMPARE(fit.geometry, expected);
        QCOMPARE(fit.minimumSize, expectedMinimum);
        QVERIFY(available.contains(fit.geometry.marginsAdded(frame)));
    }

    // A real window on the test platform's screen (offscreen: 800 x 600).
    void keepsAWindowOnItsScreen()
    {
        QWindow window;
        window.setMinimumSize(QSize(320, 568));
        window.setGeometry(QRect(600, 0, 390, 844));
        WindowPlacement::keepOnScreen(&window);
        const QRect available = window.screen()->availableGeometry();
        QVERIFY2(available.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(window.x())
                                                                       .arg(window.y())
                                                                       .arg(window.width())
                                                                       .arg(window.height())));
        QCOMPARE(window.minimumSize(), QSize(320, 568).boundedTo(available.size()));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
