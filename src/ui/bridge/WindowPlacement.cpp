#include "WindowPlacement.h"

#include <QEvent>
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

// Fits the window again whenever it is shown, moved or resized with another frame than at the last fit.
// Qt reports a new frame with no event of its own, and where the window manager frames the window where it
// already stands (a window placed before it was framed, or framed by a manager started after it) the window
// does not even move: it is only shown again.
class FrameWatcher : public QObject {
public:
    FrameWatcher(QWindow* window, const QSize& wantedMinimum)
        : QObject(window), m_window(window), m_wantedMinimum(wantedMinimum), m_frame(window->frameMargins())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize)
            return false;
        const QMargins frame = m_window->frameMargins();
        if (frame != m_frame) {
            m_frame = frame;
            apply(m_window, m_wantedMinimum);
        }
        return false;
    }

private:
    QWindow* m_window;
    QSize m_wantedMinimum;
    QMargins m_frame;
};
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
    new FrameWatcher(window, wantedMinimum);
}

} // namespace WindowPlacement
