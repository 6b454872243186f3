/*
 * Resolves and prepares a per-group folder under the data root, returning its path only when it
 * ends up a directory the process can write to and enter.
 */
#include "platform/AppGroupContainer.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <unistd.h>

namespace platform::AppGroupContainer {

std::optional<QString> url(const QString& groupIdentifier)
{
    // Keeps the identifier a single, non-hidden name inside AppGroups, so neither ".." nor a slash
    // can step outside that folder.
    if (groupIdentifier.isEmpty() || groupIdentifier.contains(QLatin1Char('/')) || groupIdentifier.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString path = Paths::dataRoot() + QStringLiteral("/AppGroups/") + groupIdentifier;
    if (!Paths::ensurePrivateDir(path))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isDir() || ::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return std::nullopt;
    return path;
}

} // namespace platform::AppGroupContainer
