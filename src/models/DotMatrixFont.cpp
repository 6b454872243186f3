#include "models/DotMatrixFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

const QString kFallbackFamily = QStringLiteral("MatrixSansPrint-Regular");

// Primary names first, then the secondary ones; the order decides which face wins.
const QStringList kCandidates{kFallbackFamily,
                              QStringLiteral("Matrix Sans Print"),
                              QStringLiteral("Ndot-57"),
                              QStringLiteral("Ndot57-Regular"),
                              QStringLiteral("Ndot57"),
                              QStringLiteral("Ndot 57"),
                              QStringLiteral("Ndot 57 Regular")};

// The free face that stands in for the fallback name.
const QString kSystemDotMatrixFamily = QStringLiteral("DotGothic16");

QFont fontOf(const QString& family, qreal pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

QFont dotMatrixFont(qreal pointSize, const std::function<bool(const QString& family)>& isInstalled)
{
    for (const QString& family : kCandidates) {
        if (isInstalled(family))
            return fontOf(family, pointSize);
    }
    return fontOf(kFallbackFamily, pointSize);
}

QFont dotMatrixFont(qreal pointSize)
{
    // Exact family names: the database's own family matching is looser than asking for a face by name.
    const QStringList installed = QFontDatabase::families();
    return dotMatrixFont(pointSize, [&installed](const QString& family) { return installed.contains(family); });
}

void installDotMatrixFallback() { QFont::insertSubstitution(kFallbackFamily, kSystemDotMatrixFamily); }
