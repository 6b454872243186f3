#pragma once

#include <QBasicTimer>
#include <QQuickPaintedItem>
#include <vector>

// The reference load: a plain QQuickPaintedItem that paints `count` antialiased white dots with
// QPainter, moving them a little and repainting 30 times a second.
class DotsPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)

public:
    explicit DotsPaintedItem(QQuickItem* parent = nullptr);
    int count() const { return int(m_dots.size()); }
    void setCount(int count);
    void paint(QPainter* painter) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Dot {
        double x, y, speed, radius, opacity;
    };
    std::vector<Dot> m_dots;
    QBasicTimer m_timer;
};
