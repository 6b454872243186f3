/*
 * Tests ParticleSimulation. seed() maps six draws per particle from a RandomSource, in [0,
 * kRandomTop], linearly onto fixed intervals. step() advances a tick counter at 30 ticks per
 * second. circles() emits one DotCircle per visible particle at its wrapped height. A last test
 * checks that AdBackgroundEffect, driven by the shared clock, seeds only once it has a size.
 */
#include "AdBackgroundEffect.h"
#include "AmbientClock.h"
#include "ParticleSimulation.h"

#include <QQuickWindow>

#include <QtTest>
#include <cmath>
#include <numbers>

// The particle field's seeding bounds and its drift, wrap and twinkle, driven by clock steps.
class TestParticleSimulation : public QObject {
    Q_OBJECT

    using Particle = ParticleSimulation::Particle;

    static Particle particle(double y, double speed)
    {
        // Fixed x, radius, opacity and phase leave only y and speed to vary in the drift tests.
        Particle p;
        p.x = 10;
        p.y = y;
        p.speed = speed;
        p.radius = 2;
        p.baseOpacity = 0.1;
        p.phase = 0;
        return p;
    }

    // Every draw gives the same r.
    static ParticleSimulation::RandomSource constant(quint64 r)
    {
        // A constant draw puts every field at the same relative place in its interval.
        return [r] { return r; };
    }

private slots:
    void seedingReachesBothEndsOfEveryInterval_data()
    {
        QTest::addColumn<quint64>("r");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QList<double>>("expected"); // x, y, speed, radius, baseOpacity, phase
        const double twoPi = 2 * std::numbers::pi;
        // The intervals are x in [0, w], y in [0, h], speed [5, 20], radius [1, 2.5], base opacity
        // [0.03, 0.1] and phase [0, 2π].
        QTest::newRow("lowest draw") << quint64(0) << QSizeF(390, 844) << QList<double>{0, 0, 5, 1, 0.03, 0};
        QTest::newRow("highest draw") << ParticleSimulation::kRandomTop << QSizeF(390, 844)
                                      << QList<double>{390, 844, 20, 2.5, 0.1, twoPi};
        // kRandomTop / 2 is truncated, which the fuzzy compare below absorbs; for example, speed 5
        // + 0.5 × 15 = 12.5.
        QTest::newRow("middle draw") << ParticleSimulation::kRandomTop / 2 << QSizeF(390, 844)
                                     << QList<double>{195, 422, 12.5, 1.75, 0.065, std::numbers::pi};
        // A zero area is raised to 1 × 1, so the top draw lands on (1, 1).
        QTest::newRow("empty area counts as 1 x 1")
            << ParticleSimulation::kRandomTop << QSizeF(0, 0) << QList<double>{1, 1, 20, 2.5, 0.1, twoPi};
    }
    void seedingReachesBothEndsOfEveryInterval()
    {
        QFETCH(quint64, r);
        QFETCH(QSizeF, area);
        QFETCH(QList<double>, expected);
        ParticleSimulation field(3, constant(r));
        field.seed(area);
        QCOMPARE(field.particles().size(), size_t(3));
        for (const Particle& p : field.particles()) {
            const QList<double> got{p.x, p.y, p.speed, p.radius, p.baseOpacity, p.phase};
            for (int i = 0; i < got.size(); ++i)
                QVERIFY2(qFuzzyCompare(1 + got[i], 1 + expected[i]), qPrintable(QString::number(i)));
        }
    }

    void drawsComeInFieldOrderAndRandomFieldsStayInRange()
    {
        // One draw per field, in the order x, y, speed, radius, baseOpacity, phase.
        QList<quint64> draws{ParticleSimulation::kRandomTop, 0, 0, 0, 0, 0};
        int next = 0;
        // The six draws repeat modulo 6, so x getting the top draw and y getting 0 proves that x
        // is drawn before y.
        ParticleSimulation ordered(1, [&] { return draws[next++ % draws.size()]; });
        ordered.seed(QSizeF(100, 200));
        QCOMPARE(ordered.particles()[0].x, 100.0);
        QCOMPARE(ordered.particles()[0].y, 0.0);

        ParticleSimulation field(500);
        // Sides below 1 are raised to 1, so positions stay in [0, 1].
        field.seed(QSizeF(0.5, 0.25));
        QCOMPARE(field.particles().size(), size_t(500));
        for (const Particle& p : field.particles()) {
            QVERIFY(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1);
            QVERIFY(p.speed >= 5 && p.speed <= 20);
            QVERIFY(p.radius >= 1 && p.radius <= 2.5);
            QVERIFY(p.baseOpacity >= 0.03 && p.baseOpacity <= 0.1);
            QVERIFY(p.phase >= 0 && p.phase <= 2 * std::numbers::pi);
        }
    }

    void reseedingKeepsTheClockAndNoCountDrawsNothing()
    {
        ParticleSimulation field(0);
        field.seed(QSizeF(390, 844));
        field.step();
        std::vector<DotCircle> out{DotCircle{}};
        field.circles(844, out);
        // With no particles, circles() leaves the vector empty even though it was filled before
        // the call.
        QVERIFY(out.empty());

        ParticleSimulation fifty(50);
        fifty.seed(QSizeF(390, 844));
        for (int i = 0; i < 45; ++i)
            fifty.step();
        // Reseeding keeps the tick count: 45 ticks are still 1.5 s.
        fifty.seed(QSizeF(390, 844));
        QCOMPARE(fifty.tick(), quint64(45));
        QCOMPARE(fifty.time(), 1.5);
        fifty.setTick(~quint64(0));
        fifty.step();
        // The tick counter wraps from its maximum to 0.
        QCOMPARE(fifty.tick(), quint64(0));
    }

    void driftWrapsTwentyPointsBelowTheBottom_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("drawnAt");
        // The drawn y is (y + speed·t) modulo (H + 20). With H = 800: 790 + 10 × 2 = 810, still in
        // the band below the bottom, and 790 + 10 × 3 = 820, which wraps to 0.
        QTest::newRow("790 at t = 0") << 790.0 << 10.0 << 0 << 790.0;
        QTest::newRow("810 at t = 2 s") << 790.0 << 10.0 << 60 << 810.0;
        QTest::newRow("top edge at t = 3 s") << 790.0 << 10.0 << 90 << 0.0;
        // 41 s × 20 = 820 is one whole lap; 42 s gives 840, which wraps to 20.
        QTest::newRow("exact multiple of H + 20") << 0.0 << 20.0 << 30 * 41 << 0.0;
        QTest::newRow("second lap") << 0.0 << 20.0 << 30 * 42 << 20.0;
    }
    void driftWrapsTwentyPointsBelowTheBottom()
    {
        QFETCH(double, y);
        QFETCH(double, speed);
        QFETCH(int, steps);
        QFETCH(double, drawnAt);
        ParticleSimulation field(0);
        field.particles() = {particle(y, speed)};
        for (int i = 0; i < steps; ++i)
            field.step();
        std::vector<DotCircle> out;
        field.circles(800, out);
        QCOMPARE(out.size(), size_t(1));
        QVERIFY2(std::abs(out[0].centre.y() - drawnAt) < 1e-9, qPrintable(QString::number(out[0].centre.y())));
        QCOMPARE(out[0].centre.x(), 10.0);
        QCOMPARE(out[0].radius, 2.0);
    }

    void negativePositionsWrapUpIntoTheCanvas()
    {
        // A remainder with the dividend's sign comes back into [0, H + 20).
        QCOMPARE(ParticleSimulation::wrappedY(particle(-30, 0), 0, 800), 790.0);
    }

    void twinkleSpansPointFourToOneOfTheBaseAndNeverHidesASeededDot()
    {
        Particle p = particle(0, 5);
        p.phase = std::numbers::pi / 2;
        // At sine +1 the opacity is the full base, at -1 it is 0.4 of it (0.04), and at 0 it is
        // 0.7 of it (0.07); the sine's argument grows by 0.8 per second.
        QVERIFY(qFuzzyCompare(ParticleSimulation::opacityAt(p, 0), 0.1));
        p.phase = -std::numbers::pi / 2;
        QVERIFY(qFuzzyCompare(ParticleSimulation::opacityAt(p, 0), 0.04));
        // A quarter period later the sine is back at 0.
        QVERIFY(qFuzzyCompare(ParticleSimulation::opacityAt(p, std::numbers::pi / 2 / 0.8), 0.07));

        p.baseOpacity = 0.03;
        // Even the lowest seeded base, 0.03, has a minimum of 0.4 × 0.03 = 0.012, which must stay
        // above kVisibleOpacity.
        QVERIFY(ParticleSimulation::opacityAt(p, 0) > ParticleSimulation::kVisibleOpacity);
        // Below the threshold a dot is skipped.
        p.baseOpacity = 0.012;
        ParticleSimulation field(0);
        field.particles() = {p, particle(100, 5)};
        std::vector<DotCircle> out;
        field.circles(800, out);
        QCOMPARE(out.size(), size_t(1));
        QCOMPARE(out[0].centre.y(), 100.0);
    }

    // The shared clock may step between the field entering a window and the window laying it out: the
    // seeding waits for a size, so no particle starts in the top-left corner.
    void fieldSeedsOnceItHasASize()
    {
        QQuickWindow window;
        AdBackgroundEffect field;
        field.setParticleCount(50);
        field.setParentItem(window.contentItem());
        // The effect counts as running once it is in a window, so the next step reaches it before
        // it has a size.
        QVERIFY(field.isRunning());
        AmbientClock::shared().step();
        QVERIFY(field.simulation().particles().empty());
        field.setSize(QSizeF(390, 844));
        AmbientClock::shared().step();
        const auto& particles = field.simulation().particles();
        QCOMPARE(int(particles.size()), 50);
        // A 1 × 1 seed would keep every particle within (1, 1); any particle beyond that shows the
        // seed used the real size.
        const bool spread = std::any_of(particles.begin(), particles.end(),
                                        [](const Particle& p) { return p.x > 1 || p.y > 1; });
        QVERIFY(spread);
    }
};

QTEST_MAIN(TestParticleSimulation)
#include "tst_particle_simulation.moc"
