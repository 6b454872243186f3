/*
 * Serves spring durations and flattened easing splines to QML. Each distinct (response, damping)
 * pair builds a SpringCurve once and keeps it for the life of the process.
 */
#include "Springs.h"

#include "SpringCurve.h"

#include <QHash>
#include <QPair>

namespace {
// The screens use a handful of springs; each curve is built once.
const SpringCurve& cached(double response, double dampingFraction)
{
    // Keys compare the exact doubles, so 0.5 and 0.5000001 become separate entries.
    static QHash<QPair<double, double>, SpringCurve> curves;
    const QPair<double, double> key(response, dampingFraction);
    auto it = curves.find(key);
    if (it == curves.end())
        it = curves.insert(key, SpringCurve(response, dampingFraction));
    return *it;
}
} // namespace

int Springs::duration(double response, double dampingFraction)
{
    return cached(response, dampingFraction).durationMs();
}

QVariantList Springs::curve(double response, double dampingFraction)
{
    QVariantList flat;
    // Each point adds two entries, so the list length is twice the spline's point count.
    for (const QPointF& p : cached(response, dampingFraction).bezierSpline()) {
        flat.append(p.x());
        flat.append(p.y());
    }
    return flat;
}
