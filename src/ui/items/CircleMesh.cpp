/*
 * Builds antialiased filled circles into one vertex-coloured triangle mesh, which items upload
 * into a scene-graph geometry node. Each circle adds a centre vertex, then an inner and an outer
 * rim vertex per segment. The core is filled with the colour and the outer ring fades to
 * transparent. drawWhite clears the mesh, adds one circle for each DotCircle and writes the result
 * into a node, making one with createNode when there is none.
 */
#include "CircleMesh.h"

#include <QSGVertexColorMaterial>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRim = 0.5; // half the width of the fading rim

QSGGeometry::ColoredPoint2D vertex(double x, double y, uchar r, uchar g, uchar b, uchar a)
{
    QSGGeometry::ColoredPoint2D v;
    v.set(float(x), float(y), r, g, b, a);
    return v;
}

struct UnitPoint {
    double c;
    double s;
};

// The rim directions of an n-segment circle, computed once per n: the rain rebuilds hundreds of circles
// every frame.
const std::vector<UnitPoint>& unitCircle(int n)
{
    // Index n holds n unit directions, starting at angle 0 and going round in equal steps. Index 0
    // stays empty, and 64 is the most that segmentsFor returns.
    static const std::array<std::vector<UnitPoint>, 65> tables = [] {
        std::array<std::vector<UnitPoint>, 65> t;
        for (int count = 1; count < int(t.size()); ++count) {
            for (int k = 0; k < count; ++k) {
                const double angle = kTwoPi * k / count;
                t[size_t(count)].push_back({std::cos(angle), std::sin(angle)});
            }
        }
        return t;
    }();
    return tables[size_t(n)];
}
} // namespace

void CircleMesh::clear()
{
    m_vertices.clear();
    m_indices.clear();
}

void CircleMesh::reserve(int circles)
{
    // Sized for 12-segment circles: 1 + 2 * 12 vertices and 9 * 12 indices each. Circles with more
    // segments grow the vectors.
    m_vertices.reserve(size_t(circles) * 25);
    m_indices.reserve(size_t(circles) * 108);
}

int CircleMesh::segmentsFor(double radius)
{
    // For example, radius 1 gives 8 segments, radius 4 gives 12 and radius 10 gives 20. Radius 40
    // would give 80 but is capped at 64.
    if (radius < 2.0)
        return 8;
    if (radius < 6.0)
        return 12;
    return std::clamp(int(radius * 2), 16, 64);
}

void CircleMesh::addCircle(QPointF centre, double radius, const QColor& colour, double opacity)
{
    const double alpha = std::clamp(colour.alphaF() * opacity, 0.0, 1.0);
    // Nothing is added for a non-positive radius or for a colour that ends up fully transparent.
    if (radius <= 0 || alpha <= 0)
        return;
    const uchar a = uchar(std::lround(alpha * 255));
    // The channels are multiplied by alpha: white at opacity 0.5 gives a = r = g = b = 128.
    const uchar r = uchar(std::lround(colour.redF() * alpha * 255));
    const uchar g = uchar(std::lround(colour.greenF() * alpha * 255));
    const uchar b = uchar(std::lround(colour.blueF() * alpha * 255));

    // Below a pixel across the solid core shrinks to a point and the rim carries the coverage.
    const double inner = std::max(radius - kRim, 0.0);
    const double outer = radius + kRim;
    // For example, radius 0.3 gives inner 0 and outer 0.8, and the core carries 30 percent of the
    // colour. From radius 1 upward the core is fully coloured.
    const double coreAlpha = radius >= kRim * 2 ? 1.0 : radius / (kRim * 2);
    const uchar ca = uchar(std::lround(a * coreAlpha));
    const uchar cr = uchar(std::lround(r * coreAlpha));
    const uchar cg = uchar(std::lround(g * coreAlpha));
    const uchar cb = uchar(std::lround(b * coreAlpha));

    const int n = segmentsFor(radius);
    const quint32 base = quint32(m_vertices.size());
    m_vertices.push_back(vertex(centre.x(), centre.y(), cr, cg, cb, ca));
    for (const auto& [c, s] : unitCircle(n)) {
        m_vertices.push_back(vertex(centre.x() + inner * c, centre.y() + inner * s, cr, cg, cb, ca));
        // The outer rim vertices are fully transparent, so the colour fades across the rim.
        m_vertices.push_back(vertex(centre.x() + outer * c, centre.y() + outer * s, 0, 0, 0, 0));
    }
    for (int k = 0; k < n; ++k) {
        const quint32 in0 = base + 1 + 2 * quint32(k);
        const quint32 out0 = in0 + 1;
        const quint32 in1 = base + 1 + 2 * quint32((k + 1) % n);
        const quint32 out1 = in1 + 1;
        // Each segment gets one centre-fan triangle and two triangles for its rim quad. The modulo
        // joins the last segment back to the first.
        m_indices.insert(m_indices.end(), {base, in0, in1, in0, out0, in1, in1, out0, out1});
    }
}

QSGGeometry* CircleMesh::createGeometry()
{
    auto* geometry =
        new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    return geometry;
}

QSGGeometryNode* CircleMesh::createNode()
{
    auto* node = new QSGGeometryNode;
    node->setGeometry(createGeometry());
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

QSGGeometryNode* CircleMesh::drawWhite(QSGNode* oldNode, const std::vector<DotCircle>& circles)
{
    // oldNode is the node this call returned for the item the last time, so it is a geometry node.
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node)
        node = createNode();
    clear();
    for (const DotCircle& circle : circles)
        addCircle(circle.centre, circle.radius, Qt::white, circle.opacity);
    writeTo(*node);
    return node;
}

void CircleMesh::writeTo(QSGGeometry& geometry) const
{
    geometry.allocate(vertexCount(), indexCount());
    if (!m_vertices.empty())
        std::memcpy(geometry.vertexDataAsColoredPoint2D(), m_vertices.data(),
                    m_vertices.size() * sizeof(QSGGeometry::ColoredPoint2D));
    if (!m_indices.empty())
        std::memcpy(geometry.indexDataAsUInt(), m_indices.data(), m_indices.size() * sizeof(quint32));
}

void CircleMesh::writeTo(QSGGeometryNode& node) const
{
    QSGGeometry& geometry = *node.geometry();
    // This is read before writeTo reallocates, because after that the counts belong to the new
    // mesh.
    const bool wasEmpty = geometry.vertexCount() == 0 || geometry.indexCount() == 0;
    writeTo(geometry);
    QSGNode::DirtyState dirty = QSGNode::DirtyGeometry;
    if (wasEmpty && indexCount() > 0)
        dirty |= QSGNode::DirtyMaterial;
    node.markDirty(dirty);
}
