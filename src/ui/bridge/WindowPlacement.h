#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWindow;

// Keeps a window and its frame (the window manager's title bar and borders) within its screen's available
// area (the screen less panels and docks): its size and its minimum size never exceed that area, so every part of the window can be reached on a small or
// scaled screen. The window's content has to cope with the smaller size (Main.qml scales the phone
// layout down).
namespace WindowPlacement {

struct Fit {
    QRect geometry;
    QSize minimumSize;
};

// The geometry and minimum size that keep a window of `geometry` and `minimumSize`, drawn with a frame
// of `frame` around it, inside `available`.
Fit fit(const QRect& geometry, const QSize& minimumSize, const QRect& available, const QMargins& frame = {});

// Applies fit() now, again whenever the window's frame changes (first when the window manager frames it),
// and whenever the window changes screen or the screen's available area changes.
void keepOnScreen(QWindow* window);

} // namespace WindowPlacement
