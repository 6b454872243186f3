// A glow under an opaque face draws only what can show around the face, and nothing of its shape around
// it is lost. Read back from the OpenGL renderer: ctest runs this under a private Xvfb.
#include "OpenGLFrame.h"
#include "SoftShadow.h"

#include <QQuickWindow>
#include <QtTest>

class TestSoftShadowFrame : public QObject {
    Q_OBJECT

private slots:
    void coveredLeavesOnlyTheMiddleOut_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("uncovered") << false;
        QTest::newRow("covered") << true;
    }

    void coveredLeavesOnlyTheMiddleOut()
    {
        QFETCH(bool, covered);
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(300, 200);
        auto* glow = new SoftShadow(window.contentItem());
        glow->setPosition(QPointF(50, 50));
        glow->setSize(QSizeF(200, 100));
        glow->setCornerRadius(14);
        glow->setBlur(12);
        glow->setCovered(covered);
        showFirstOpenGLFrame(window);
        if (QTest::currentTestFailed())
            return;
        const QImage frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        const auto level = [&](int x, int y) { return qGray(frame.pixel(x, y)); };

        // The middle of the shape: drawn only when nothing covers it.
        QCOMPARE(level(150, 100) > 200, !covered);
        // The blur outside the shape on every side, the shape's own rim and its corners: always drawn.
        for (const QPoint p : {QPoint(150, 45), QPoint(150, 155), QPoint(45, 100), QPoint(255, 100), QPoint(150, 50),
                               QPoint(150, 149), QPoint(52, 100), QPoint(247, 100), QPoint(58, 58), QPoint(241, 141)})
            QVERIFY2(level(p.x(), p.y()) > 20, qPrintable(QStringLiteral("(%1, %2): %3").arg(p.x()).arg(p.y()).arg(level(p.x(), p.y()))));
    }
};

QTEST_MAIN(TestSoftShadowFrame)
#include "tst_soft_shadow_frame.moc"
