#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform::Paths {

namespace {
QString overrideRoot() { return qEnvironmentVariable("BRASKVPN_ROOT"); }

QString xdg(const char* variable, const QString& fallbackUnderHome)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty())
        base = QDir::homePath() + fallbackUnderHome;
    return base + QStringLiteral("/BraskVPN");
}
} // namespace

QString dataRoot()
{
    const QString root = overrideRoot();
    return root.isEmpty() ? xdg("XDG_DATA_HOME", QStringLiteral("/.local/share")) : root + QStringLiteral("/data");
}

QString configRoot()
{
    const QString root = overrideRoot();
    return root.isEmpty() ? xdg("XDG_CONFIG_HOME", QStringLiteral("/.config")) : root + QStringLiteral("/config");
}

QString runtimeRoot()
{
    const QString root = overrideRoot();
    if (!root.isEmpty())
        return root + QStringLiteral("/run");
    const QString xdgRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return xdgRuntime.isEmpty() ? dataRoot() + QStringLiteral("/run") : xdgRuntime + QStringLiteral("/BraskVPN");
}

bool ensurePrivateDir(const QString& path)
{
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    const QFile::Permissions groupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if ((QFile::permissions(path) & groupOrOther) &&
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    return true;
}

} // namespace platform::Paths
