#include "models/DotMatrixFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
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

namespace {
// The installed families, listed once and again only when the font database changes: listing them
// costs about 2 M instructions and a screen asks for a dot-matrix font a dozen times as it builds.
const QStringList& installedFamilies()
{
    static QStringList families;
    static bool listed = false;
    static bool watching = false;
    if (!watching) {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { listed = false; });
            watching = true;
        }
    }
    if (!listed || !watching) {
        families = QFontDatabase::families();
        listed = watching;
    }
    return families;
}
} // namespace

QFont dotMatrixFont(qreal pointSize)
{
    // Exact family names: the database's own family matching is looser than asking for a face by name.
    const QStringList& installed = installedFamilies();
    return dotMatrixFont(pointSize, [&installed](const QString& family) { return installed.contains(family); });
}

void installDotMatrixFallback() { QFont::insertSubstitution(kFallbackFamily, kSystemDotMatrixFamily); }
