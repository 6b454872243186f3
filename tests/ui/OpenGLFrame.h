#pragma once

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QtTest>

// Shows `window` and waits until the OpenGL renderer has drawn its first frame. ctest runs the tests that
// read back what OpenGL drew on a private Xvfb (with_xvfb.sh); anywhere else they fail and say so.
// Callers check QTest::currentTestFailed() after it.
inline void showFirstOpenGLFrame(QQuickWindow& window)
{
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL,
             "needs the OpenGL renderer: run it under tests/ui/with_xvfb.sh, as ctest does");
    QTRY_VERIFY(!swapped.isEmpty());
}
