#pragma once

#include "CircleMesh.h"
#include "RainSimulation.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The animated dot-matrix rain: falling white dot trails over a field of faint pulsing dots, drawn as
// scene-graph geometry on the shared ambient clock (30 steps a second). White on transparent; the screen behind supplies the
// dark background. It takes touches only when `interactive` is set (a touch pushes drops aside and
// plays a soft haptic); the screens of the app leave it off.
class MatrixRainEffect : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCount NOTIFY columnCountChanged)
    Q_PROPERTY(double speedMultiplier READ speedMultiplier WRITE setSpeedMultiplier NOTIFY speedMultiplierChanged)
    Q_PROPERTY(double globalOpacity READ globalOpacity WRITE setGlobalOpacity NOTIFY globalOpacityChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(qint64 frameCount READ frameCount NOTIFY frameCountChanged)
    // Circles filled by the last drawing (the benchmarks compare against as many dots).
    Q_PROPERTY(int circleCount READ circleCount NOTIFY frameCountChanged)

public:
    explicit MatrixRainEffect(QQuickItem* parent = nullptr);
    ~MatrixRainEffect() override;

    int columnCount() const { return m_simulation.columnCount(); }
    void setColumnCount(int count);
    double speedMultiplier() const { return m_simulation.speedMultiplier(); }
    void setSpeedMultiplier(double multiplier);
    double globalOpacity() const { return m_simulation.globalOpacity(); }
    void setGlobalOpacity(double opacity);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool interactive);
    bool isRunning() const { return m_running; }
    qint64 frameCount() const { return qint64(m_simulation.tick()); }
    int circleCount() const { return m_circleCount; }

    const RainSimulation& simulation() const { return m_simulation; }
    // Runs one frame now, as a step of the ambient clock would (tests drive frames with it).
    Q_INVOKABLE void advanceFrame();

signals:
    void columnCountChanged();
    void speedMultiplierChanged();
    void globalOpacityChanged();
    void interactiveChanged();
    void runningChanged();
    void frameCountChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateRunning();

    RainSimulation m_simulation;
    CircleMesh m_mesh;
    std::vector<DotCircle> m_circles;
    bool m_running = false;
    bool m_onScreen = false; // appeared since it last came into a window and became visible
    bool m_interactive = false;
    int m_circleCount = 0;
};
