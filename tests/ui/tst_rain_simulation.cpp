/*
 * Tests RainSimulation, columns of falling dot trails plus a field of ambient dots. appear() seeds
 * both for a size and reseeds on every call, while resize() seeds only when the drop list is
 * empty. frame() and advanceDrops() move each drop by its speed, respawn a finished trail above
 * the top, and decay touch pushes. pushDrops() pushes heads near a touch sideways. circles() turns
 * everything into DotCircles and skips faint ones.
 */
#include "RainSimulation.h"

#include <QtTest>
#include <cmath>

class TestRainSimulation : public QObject {
    Q_OBJECT

    static RainDrop dropAt(int column, double y)
    {
        // The fixture's trail is 4 dots 10 apart, so it reaches 40 above its head.
        RainDrop drop;
        drop.column = column;
        drop.y = y;
        drop.speed = 1;
        drop.dotCount = 4;
        drop.dotSpacing = 10;
        drop.brightness = 1;
        return drop;
    }

private slots:
    void seedingFillsEveryColumnWithTwoToFourDropsInRange()
    {
        RainSimulation rain(12, 0.3, 0.15);
        rain.seed(7);
        rain.appear(QSizeF(390, 844));
        // This seed makes 40 ambient dots.
        QCOMPARE(rain.ambientDots().size(), size_t(40));
        QVector<int> perColumn(12, 0);
        for (const RainDrop& d : rain.drops()) {
            QVERIFY(d.column >= 0 && d.column < 12);
            ++perColumn[d.column];
            QVERIFY(d.y >= -844 && d.y <= 844);
            // The second constructor argument scales a base speed range of 1 to 3.5.
            QVERIFY(d.speed >= 0.3 * 1.0 && d.speed <= 0.3 * 3.5);
            QVERIFY(d.dotCount >= 4 && d.dotCount <= 12);
            QVERIFY(d.dotSpacing >= 6 && d.dotSpacing <= 14);
            QVERIFY(d.brightness >= 0.5 && d.brightness <= 1.0);
            QVERIFY(d.wobbleAmp >= 0 && d.wobbleAmp <= 2.5);
            QCOMPARE(d.pushX, 0.0);
            QCOMPARE(d.pushDecay, 0.0);
        }
        for (int count : perColumn)
            QVERIFY2(count >= 2 && count <= 4, qPrintable(QString::number(count)));
        for (const AmbientDot& a : rain.ambientDots()) {
            QVERIFY(a.x >= 0 && a.x <= 390 && a.y >= 0 && a.y <= 844);
            QVERIFY(a.baseOpacity >= 0.04 && a.baseOpacity <= 0.12);
            QVERIFY(a.radius >= 1.0 && a.radius <= 2.5);
        }
    }

    void noColumnsMeansNoDropsButAmbientDotsStillDraw()
    {
        RainSimulation rain(0, 0.3, 1.0);
        rain.appear(QSizeF(390, 844));
        rain.frame();
        // With zero columns the column width would divide by zero, so this call must change
        // nothing.
        rain.pushDrops(QPointF(100, 100)); // a division by zero column width must touch nothing
        QVERIFY(rain.drops().empty());
        std::vector<DotCircle> circles;
        rain.circles(QSizeF(390, 844), circles);
        QVERIFY(!circles.empty());
        // Only ambient dots can be drawn here, and some may be skipped as faint.
        QVERIFY(circles.size() <= 40);
    }

    void aFinishedTrailRespawnsAboveTheTopInItsColumn()
    {
        RainSimulation rain(3, 1.0, 1.0);
        // The list is empty, so resize seeds it; the test then replaces the drops.
        rain.resize(QSizeF(300, 500)); // empty list: seeded
        rain.drops() = {dropAt(2, 560), dropAt(1, 100)};
        // Trail top 561 - 40 = 521 > 520: gone by this frame.
        rain.advanceDrops();
        QCOMPARE(rain.drops().size(), size_t(2));
        QCOMPARE(rain.drops()[0].column, 2);
        // The respawned drop keeps its column and starts above the top edge.
        QVERIFY(rain.drops()[0].y >= -300 && rain.drops()[0].y <= -20);
        // The other drop just moves down by its speed.
        QCOMPARE(rain.drops()[1].y, 101.0);

        // Exactly 20 below the edge is not yet gone.
        rain.drops() = {dropAt(0, 559)};
        rain.advanceDrops();
        // 559 + 1 = 560 leaves the trail top at exactly 520, which still counts as on screen.
        QCOMPARE(rain.drops()[0].y, 560.0);
    }

    void zeroHeightFreezesTheDropsAndAZeroSizeSeedStaysUntilTheNextAppearance()
    {
        RainSimulation rain(2, 1.0, 1.0);
        rain.appear(QSizeF(0, 0));
        // A zero size still makes drops, with every random range collapsed to 0.
        QVERIFY(!rain.drops().empty());
        for (const RainDrop& d : rain.drops())
            QCOMPARE(d.y, 0.0);
        for (const AmbientDot& a : rain.ambientDots())
            QVERIFY(a.x == 0 && a.y == 0);
        const std::vector<RainDrop> before = rain.drops();
        rain.frame();
        // A frame counts a tick even when zero height keeps the drops from moving.
        QCOMPARE(rain.tick(), quint64(1));
        QCOMPARE(rain.drops()[0].y, before[0].y);

        rain.resize(QSizeF(390, 844)); // drops not empty: no reseed
        QCOMPARE(rain.drops().size(), before.size());
        QCOMPARE(rain.drops()[0].y, 0.0);
        // appear() reseeds but keeps the tick count.
        rain.appear(QSizeF(390, 844)); // a new appearance reseeds and keeps counting ticks
        QCOMPARE(rain.tick(), quint64(1));
        QVERIFY(std::any_of(rain.ambientDots().begin(), rain.ambientDots().end(),
                            [](const AmbientDot& a) { return a.x > 0; }));
    }

    void touchPushesNearbyHeadsAwayAndThePushDecays_data()
    {
        QTest::addColumn<double>("touchX");
        QTest::addColumn<double>("expectedPush");
        QTest::addColumn<double>("expectedDecay");
        // Column 0 of a 100-wide canvas with one column: centre 50, head at y 200.
        QTest::newRow("50 to the left pushes 20 right") << 0.0 << 20.0 << 0.15;
        QTest::newRow("on the centre: no push, decay set") << 50.0 << 0.0 << 0.15;
        QTest::newRow("out of reach") << 150.5 << 0.0 << 0.0;
    }
    void touchPushesNearbyHeadsAwayAndThePushDecays()
    {
        QFETCH(double, touchX);
        QFETCH(double, expectedPush);
        QFETCH(double, expectedDecay);
        RainSimulation rain(1, 1.0, 1.0);
        rain.resize(QSizeF(100, 1000));
        rain.drops() = {dropAt(0, 200)};
        rain.pushDrops(QPointF(touchX, 200));
        QVERIFY(qFuzzyCompare(1 + rain.drops()[0].pushX, 1 + expectedPush));
        QCOMPARE(rain.drops()[0].pushDecay, expectedDecay);
    }

    void pushDecaysFastThenSlowly()
    {
        RainSimulation rain(1, 1.0, 1.0);
        // The huge height keeps the drop from respawning, and speed 0 keeps its y still.
        rain.resize(QSizeF(100, 1e6));
        RainDrop drop = dropAt(0, 0);
        drop.speed = 0;
        drop.pushX = 20;
        drop.pushDecay = 0.15;
        rain.drops() = {drop};
        rain.advanceDrops();
        // While the decay is above 0.01, pushX shrinks by the decay (× 0.85) and the decay itself
        // by × 0.92.
        QCOMPARE(rain.drops()[0].pushX, 20 * 0.85);
        QCOMPARE(rain.drops()[0].pushDecay, 0.15 * 0.92);
        // From 0.01 on, pushX shrinks by × 0.95 and the decay stays fixed.
        rain.drops()[0].pushDecay = 0.01; // at the threshold the slow decay takes over
        const double before = rain.drops()[0].pushX;
        rain.advanceDrops();
        QCOMPARE(rain.drops()[0].pushX, before * 0.95);
        QCOMPARE(rain.drops()[0].pushDecay, 0.01);
    }

    void drawingFollowsTheTrailRules()
    {
        RainSimulation rain(1, 1.0, 0.5);
        rain.resize(QSizeF(100, 100));
        RainDrop drop = dropAt(0, 50);
        drop.dotCount = 3;
        drop.dotSpacing = 30; // dots at 50, 20, -10 (outside the band)
        rain.drops() = {drop};
        std::vector<DotCircle> circles;
        rain.circles(QSizeF(100, 100), circles);
        // The dot at -10 lies outside the canvas, so only the head, its glow and one tail dot are
        // drawn.
        QCOMPARE(circles.size(), size_t(3)); // head, glow, one tail dot
        QCOMPARE(circles[0].radius, 2.5);
        QCOMPARE(circles[0].opacity, 0.25);
        QCOMPARE(circles[0].centre, QPointF(50, 50));
        // The glow has twice the head's radius and a quarter of its opacity.
        QCOMPARE(circles[1].radius, 5.0);
        QCOMPARE(circles[1].opacity, 0.25 / 4);
        // For tail dot 1 of 3, f = 1 - 1/3 = 2/3, scaling both radius and opacity.
        const double f = 1 - 1.0 / 3;
        QCOMPARE(circles[2].radius, f * 0.8 + 1.2);
        QCOMPARE(circles[2].opacity, (f * 0.25 + 0.06) * 0.5);
        QCOMPARE(circles[2].centre.y(), 20.0);

        // Faint enough dots are skipped.
        rain.setGlobalOpacity(0.001);
        // circles() clears the vector first, so the test finds it empty when every dot is too
        // faint.
        rain.circles(QSizeF(100, 100), circles);
        QVERIFY(circles.empty());
    }
};

QTEST_GUILESS_MAIN(TestRainSimulation)
#include "tst_rain_simulation.moc"
