// The rain drawn by the real scene-graph renderer (OpenGL): ctest runs this under a private Xvfb with
// Mesa's software OpenGL, as the offscreen platform has no GL renderer.
#include "MatrixRainEffect.h"
#include "OpenGLFrame.h"

#include <QQuickWindow>
#include <QtTest>

class TestRainFrame : public QObject {
    Q_OBJECT

    static int litPixels(const QImage& image)
    {
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                lit += qGray(line[x]) > 8;
        }
        return lit;
    }

private slots:
    // Alone on a window, nothing else makes the renderer rebuild its batches: the rain must show anyway,
    // although its first frame (before it has seeded) has nothing to draw.
    void theRainAloneIsDrawn()
    {
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(390, 844);
        // No size yet: the rain cannot seed, so its first frame has nothing to draw.
        auto* rain = new MatrixRainEffect(window.contentItem());
        rain->setColumnCount(12);
        rain->setSpeedMultiplier(0.3);
        rain->setGlobalOpacity(1.0);
        showFirstOpenGLFrame(window);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rain->circleCount(), 0);

        rain->setSize(QSizeF(390, 844));
        for (int i = 0; i < 3; ++i)
            rain->advanceFrame();
        const QImage frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        QVERIFY(rain->circleCount() > 0);
        QVERIFY2(litPixels(frame) > 100, qPrintable(QString::number(litPixels(frame))));
    }
};

QTEST_MAIN(TestRainFrame)
#include "tst_rain_frame.moc"
