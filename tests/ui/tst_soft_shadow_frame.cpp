// A glow under an opaque face draws only what can show around the face, and nothing of its shape around
// it is lost; drawn at another blur than it was made at, it looks like a glow made at that blur. Read back
// from the OpenGL renderer: ctest runs this under a private Xvfb.
#include "OpenGLFrame.h"
#include "SoftShadow.h"

#include <QPainterPath>
#include <QQuickWindow>
#include <QtTest>

namespace {
// A black window with one glow of 14-point corners on it.
struct GlowWindow {
    GlowWindow(QSize size, const QRectF& rect)
    {
        window.setColor(Qt::black);
        window.resize(size);
        glow = new SoftShadow(window.contentItem());
        glow->setPosition(rect.topLeft());
        glow->setSize(rect.size());
        glow->setCornerRadius(14);
    }

    QImage frame() { return window.grabWindow().convertToFormat(QImage::Format_RGB32); }

    QQuickWindow window;
    SoftShadow* glow = nullptr;
};
} // namespace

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
        GlowWindow shown(QSize(300, 200), QRectF(50, 50, 200, 100));
        shown.glow->setBlur(12);
        shown.glow->setCovered(covered);
        showFirstOpenGLFrame(shown.window);
        if (QTest::currentTestFailed())
            return;
        const QImage frame = shown.frame();
        const auto level = [&](int x, int y) { return qGray(frame.pixel(x, y)); };

        // The middle of the shape: drawn only when nothing covers it.
        QCOMPARE(level(150, 100) > 200, !covered);
        // The blur outside the shape on every side, the shape's own rim and its corners: always drawn.
        for (const QPoint p : {QPoint(150, 45), QPoint(150, 155), QPoint(45, 100), QPoint(255, 100), QPoint(150, 50),
                               QPoint(150, 149), QPoint(52, 100), QPoint(247, 100), QPoint(58, 58), QPoint(241, 141)})
            QVERIFY2(level(p.x(), p.y()) > 20, qPrintable(QStringLiteral("(%1, %2): %3").arg(p.x()).arg(p.y()).arg(level(p.x(), p.y()))));
    }

    // A glow made once at one blur and drawn at another looks like one made at the other: its falloff
    // around the edges and corners, with no seam where its pieces meet.
    void drawnBlurLooksLikeABlurMadeAtIt_data()
    {
        QTest::addColumn<double>("made");
        QTest::addColumn<double>("drawn");
        QTest::newRow("squeezed 24 to 12") << 24.0 << 12.0;
        QTest::newRow("squeezed 24 to 18") << 24.0 << 18.0;
        QTest::newRow("stretched 12 to 24") << 12.0 << 24.0;
    }

    void drawnBlurLooksLikeABlurMadeAtIt()
    {
        QFETCH(double, made);
        QFETCH(double, drawn);
        GlowWindow shown(QSize(340, 200), QRectF(50, 60, 240, 80));
        SoftShadow* glow = shown.glow;
        glow->setCovered(true);
        glow->setBlur(made);
        glow->setDrawnBlur(drawn);
        showFirstOpenGLFrame(shown.window);
        if (QTest::currentTestFailed())
            return;
        const QImage drawnFrame = shown.frame();
        glow->setBlur(drawn);
        glow->setDrawnBlur(0);
        const QImage madeFrame = shown.frame();

        // Compared wherever the glow can show: all but what the face covers whole.
        QPainterPath face;
        face.addRoundedRect(glow->x() + 1, glow->y() + 1, glow->width() - 2, glow->height() - 2, 13, 13);
        int worst = 0;
        QPoint at;
        for (int y = 0; y < madeFrame.height(); ++y) {
            for (int x = 0; x < madeFrame.width(); ++x) {
                if (face.contains(QPointF(x + 0.5, y + 0.5)))
                    continue;
                const int difference = std::abs(qGray(drawnFrame.pixel(x, y)) - qGray(madeFrame.pixel(x, y)));
                if (difference > worst) {
                    worst = difference;
                    at = QPoint(x, y);
                }
            }
        }
        // The most lies beside the face's rounded corners, inside the item, where the falloff stays as made.
        QVERIFY2(worst <= 24, qPrintable(QStringLiteral("(%1, %2) differs by %3").arg(at.x()).arg(at.y()).arg(worst)));
    }
};

QTEST_MAIN(TestSoftShadowFrame)
#include "tst_soft_shadow_frame.moc"
