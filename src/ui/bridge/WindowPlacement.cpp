#include "WindowPlacement.h"

#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace WindowPlacement {

Fit fit(const QRect& geometry, const QSize& minimumSize, const QRect& available, const QMargins& frame)
{
    // The window itself may only use what the frame leaves of the available area.
    const QRect inside = available.marginsRemoved(frame);
    if (inside.isEmpty())
        return {geometry, minimumSize};
    const QSize minimum = minimumSize.boundedTo(inside.size());
    const QSize size = geometry.size().boundedTo(inside.size()).expandedTo(minimum);
    // Moved only as far as it takes to bring the whole window and its frame inside.
    const int x = std::clamp(geometry.x(), inside.left(), inside.left() + inside.width() - size.width());
    const int y = std::clamp(geometry.y(), inside.top(), inside.top() + inside.height() - size.height());
    return {QRect(QPoint(x, y), size), minimum};
}

namespace {
void apply(QWindow* window, const QSize& wantedMinimum)
{
    if (!window->screen())
        return;
    const Fit f = fit(window->geometry(), wantedMinimum, window->screen()->availableGeometry(), window->frameMargins());
    window->setMinimumSize(f.minimumSize);
    if (f.geometry != window->geometry())
        window->setGeometry(f.geometry);
}
} // namespace

void keepOnScreen(QWindow* window)
{
    // The minimum the window asks for, restored on a larger screen.
    const QSize wantedMinimum = window->minimumSize();
    auto watched = std::make_shared<QMetaObject::Connection>();
    const auto follow = [window, wantedMinimum, watched](QScreen* screen) {
        QObject::disconnect(*watched);
        if (!screen)
            return;
        *watched = QObject::connect(screen, &QScreen::availableGeometryChanged, window,
                                    [window, wantedMinimum] { apply(window, wantedMinimum); });
        apply(window, wantedMinimum);
    };
    QObject::connect(window, &QWindow::screenChanged, window, follow);
    follow(window->screen());
    // The frame is known only once the window manager has framed the window: fit again when it shows,
    // and when the window first lands somewhere (the manager may place it before drawing its frame).
    QObject::connect(window, &QWindow::visibleChanged, window, [window, wantedMinimum](bool visible) {
        if (visible)
            apply(window, wantedMinimum);
    });
    auto placed = std::make_shared<QMetaObject::Connection>();
    *placed = QObject::connect(window, &QWindow::yChanged, window, [window, wantedMinimum, placed] {
        if (window->frameMargins().isNull())
            return;
        QObject::disconnect(*placed);
        apply(window, wantedMinimum);
    });
}

} // namespace WindowPlacement
