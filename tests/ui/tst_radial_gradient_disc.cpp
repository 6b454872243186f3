// The hero's glow: white at 8 % up to 20 points from the centre, fading linearly to nothing at 100 —
// in the generated texture and as the renderer draws it over black (ctest runs this once with the
// software renderer and once with OpenGL under Xvfb).
#include "RadialGradientDisc.h"

#include <QQuickWindow>
#include <QtTest>

namespace {
// Both radii are in points: the fade is 1 up to kStart and reaches 0 at kEnd.
constexpr double kStart = 20;
constexpr double kEnd = 100;
// 8 % of 255 is 20.4, so the expected level at full strength is 20.
const QColor kGlow = QColor::fromRgbF(1, 1, 1, 0.08f);
} // namespace

class TestRadialGradientDisc : public QObject {
    Q_OBJECT

    static void addDistances()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("level");
        QTest::newRow("centre") << 0.0 << 20;
        QTest::newRow("start radius") << 20.0 << 20;
        // Each level is 20.4 × (100 - d) / 80 rounded: at 40 it is 15.3, at 50 it is 12.75, at 70
        // it is 7.65 and at 90 it is 2.55.
        QTest::newRow("40") << 40.0 << 15;
        QTest::newRow("50") << 50.0 << 13;
        QTest::newRow("70") << 70.0 << 8;
        QTest::newRow("90") << 90.0 << 3;
        QTest::newRow("end radius") << 100.0 << 0;
    }

private slots:
    void fadeIsLinearBetweenTheRadii()
    {
        QCOMPARE(RadialGradientDisc::fade(0, kStart, kEnd), 1.0);
        QCOMPARE(RadialGradientDisc::fade(20, kStart, kEnd), 1.0);
        // (100 - 60) / 80 = 0.5.
        QCOMPARE(RadialGradientDisc::fade(60, kStart, kEnd), 0.5);
        QCOMPARE(RadialGradientDisc::fade(80, kStart, kEnd), 0.25);
        QCOMPARE(RadialGradientDisc::fade(100, kStart, kEnd), 0.0);
        // Past the end radius the fade stays at 0.
        QCOMPARE(RadialGradientDisc::fade(140, kStart, kEnd), 0.0);
    }

    void texture_data() { addDistances(); }
    void texture()
    {
        QFETCH(double, distance);
        QFETCH(int, level);
        // A ratio of 2 must double the pixel size and place the same fade at doubled coordinates.
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage image = RadialGradientDisc::render(QSizeF(200, 200), ratio, kGlow, kStart, kEnd);
            QCOMPARE(image.size(), QSize(int(200 * ratio), int(200 * ratio)));
            // The pixel whose centre lies `distance` points right of the disc's centre (or the nearest).
            const int x = std::min(image.width() - 1, int((100 + distance) * ratio));
            const QRgb pixel = image.pixel(x, int(100 * ratio));
            // A difference of 1 allows for rounding of the alpha.
            QVERIFY2(std::abs(qAlpha(pixel) - level) <= 1, qPrintable(QString::number(qAlpha(pixel))));
            // In premultiplied white each colour channel equals alpha.
            QCOMPARE(qRed(pixel), qAlpha(pixel)); // white, premultiplied
        }
    }

    void drawnOverBlack_data() { addDistances(); }
    void drawnOverBlack()
    {
        QFETCH(double, distance);
        QFETCH(int, level);
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(240, 240);
        // The window's content item owns the disc; placing it at (20, 20) with size 200 puts its
        // centre at (120, 120) in the 240 window.
        auto* disc = new RadialGradientDisc(window.contentItem());
        disc->setColor(kGlow);
        disc->setStartRadius(kStart);
        disc->setEndRadius(kEnd);
        disc->setSize(QSizeF(200, 200));
        disc->setPosition(QPointF(20, 20));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Over black, premultiplied white leaves a grey equal to its alpha, so gray can be
        // compared with the same levels.
        const QImage frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = window.effectiveDevicePixelRatio();
        const int x = std::min(frame.width() - 1, int((120 + distance) * ratio));
        const QRgb pixel = frame.pixel(x, int(120 * ratio));
        // A difference of 2 allows for differences between renderers; the message names the
        // renderer that drew the frame.
        QVERIFY2(std::abs(qGray(pixel) - level) <= 2,
                 qPrintable(QStringLiteral("%1 at %2 (renderer %3)")
                                .arg(qGray(pixel))
                                .arg(distance)
                                .arg(int(window.rendererInterface()->graphicsApi()))));
    }
};

QTEST_MAIN(TestRadialGradientDisc)
#include "tst_radial_gradient_disc.moc"
