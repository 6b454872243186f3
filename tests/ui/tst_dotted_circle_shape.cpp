/*
 * Tests DottedCircleShape::dotRects, which places 6 × 6 dots evenly on the circle inscribed in a
 * frame. The first dot sits at twelve o'clock and the rest go clockwise. A count below one gives
 * no dots.
 */
#include "DottedCircleShape.h"

#include <QtTest>

class TestDottedCircleShape : public QObject {
    Q_OBJECT
private slots:
    void noDotsBelowOne_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3;
    }
    void noDotsBelowOne()
    {
        QFETCH(int, count);
        QVERIFY(DottedCircleShape::dotRects(count, QRectF(0, 0, 160, 160)).isEmpty());
    }

    void oneDotSitsAtTwelveOClock()
    {
        const QList<QRectF> dots = DottedCircleShape::dotRects(1, QRectF(0, 0, 160, 160));
        QCOMPARE(dots.size(), 1);
        // The 160 frame has its centre at (80, 80) and radius 80, so the top point is (80, 0) and
        // the dot's rectangle starts 3 up and 3 left of it.
        QCOMPARE(dots[0], QRectF(77, -3, 6, 6)); // centred on the circle, reaching 3 beyond the frame
    }

    void dotsRunClockwiseOnTheInscribedCircle()
    {
        // A wide frame: the circle's radius is half the height.
        const QList<QRectF> dots = DottedCircleShape::dotRects(4, QRectF(10, 20, 200, 100));
        QCOMPARE(dots.size(), 4);
        // The centre is (110, 70) and the radius is 50; with y pointing down, top, right, bottom,
        // left is clockwise.
        const QPointF expected[] = {{110, 20}, {160, 70}, {110, 120}, {60, 70}};
        for (int i = 0; i < 4; ++i) {
            QVERIFY(qAbs(dots[i].center().x() - expected[i].x()) < 1e-9);
            QVERIFY(qAbs(dots[i].center().y() - expected[i].y()) < 1e-9);
            QCOMPARE(dots[i].size(), QSizeF(6, 6));
        }
    }
};

QTEST_GUILESS_MAIN(TestDottedCircleShape)
#include "tst_dotted_circle_shape.moc"
