#pragma once

#include "DotCircle.h"

#include <QColor>
#include <QPointF>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <vector>

// Filled circles as vertex-coloured triangles with a one-pixel fading rim, so small dots look
// antialiased without a custom shader. Colours are stored premultiplied, as the scene graph expects.
class CircleMesh {
public:
    void clear();
    void reserve(int circles);
    void addCircle(QPointF centre, double radius, const QColor& colour, double opacity);

    int vertexCount() const { return int(m_vertices.size()); }
    int indexCount() const { return int(m_indices.size()); }
    const std::vector<QSGGeometry::ColoredPoint2D>& vertices() const { return m_vertices; }
    const std::vector<quint32>& indices() const { return m_indices; }

    // Copies the mesh into a geometry of ColoredPoint2D vertices and 32-bit indices, resizing it.
    void writeTo(QSGGeometry& geometry) const;
    // The same into a node's geometry, marking the node dirty. Qt's renderer leaves out a node that is
    // empty when it builds its batches, and a geometry change alone builds none: a geometry that stops
    // being empty also marks the material dirty, which does.
    void writeTo(QSGGeometryNode& node) const;
    static QSGGeometry* createGeometry();
    // A geometry node owning such a geometry and a vertex-colour material.
    static QSGGeometryNode* createNode();
    // `oldNode` (made by createNode() when null) now filling `circles` in white; the mesh is rebuilt.
    QSGGeometryNode* drawWhite(QSGNode* oldNode, const std::vector<DotCircle>& circles);

    // Rim segments used for a circle of this radius: fewer for tiny dots.
    static int segmentsFor(double radius);

private:
    std::vector<QSGGeometry::ColoredPoint2D> m_vertices;
    std::vector<quint32> m_indices;
};
