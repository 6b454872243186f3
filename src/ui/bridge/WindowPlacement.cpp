#include "WindowPlacement.h"

#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace WindowPlacement {

Fit fit(const QRect& geometry, const QSize& minimumSize, const QRect& available)
{
    if (available.isEmpty())
        return {geometry, minimumSize};
    const QSize minimum = minimumSize.boundedTo(available.size());
    const QSize size = geometry.size().boundedTo(available.size()).expandedTo(minimum);
    // Moved only as far as it takes to bring the whole window inside.
    const int x = std::clamp(geometry.x(), available.left(), available.left() + available.width() - size.width());
    const int y = std::clamp(geometry.y(), available.top(), available.top() + available.height() - size.height());
    return {QRect(QPoint(x, y), size), minimum};
}

namespace {
void apply(QWindow* window, const QSize& wantedMinimum)
{
    if (!window->screen())
        return;
    const Fit f = fit(window->geometry(), wantedMinimum, window->screen()->availableGeometry());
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
}

} // namespace WindowPlacement
