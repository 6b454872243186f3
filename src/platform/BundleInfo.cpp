#include "platform/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>

namespace platform::BundleInfo {
QString shortVersion()
{
    return QStringLiteral(BRASKVPN_SHORT_VERSION);
}
QString buildNumber()
{
    return QStringLiteral(BRASKVPN_BUILD_NUMBER);
}

QVariantMap infoDictionary()
{
    QVariantMap info;
    if (!shortVersion().isEmpty())
        info.insert(QStringLiteral("CFBundleShortVersionString"), shortVersion());
    if (!buildNumber().isEmpty())
        info.insert(QStringLiteral("CFBundleVersion"), buildNumber());
    return info;
}

bool runsFromBuildTree()
{
    if (!QCoreApplication::instance())
        return true;
    const QString buildTree = QDir::cleanPath(QStringLiteral(BRASKVPN_BINARY_DIR));
    const QString here = QDir::cleanPath(QCoreApplication::applicationDirPath());
    return here == buildTree || here.startsWith(buildTree + QLatin1Char('/'));
}

QString installedHelperDir()
{
    if (!QCoreApplication::instance())
        return {};
    // The app sits in bin/ and its helpers in libexec/braskvpn/ of the same prefix, wherever that is.
    const QDir here(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(here.absoluteFilePath(QStringLiteral(BRASKVPN_HELPERS_FROM_BINDIR)));
}

QString systemConfigDir()
{
    // As GNU install dirs have it: an absolute sysconfdir as it stands, /etc for the /usr prefix, else
    // etc/ under the prefix the app is installed in (found from its own folder, so the package's /usr
    // layout finds /etc whatever prefix the build was configured with).
    const QString sysconfdir = QStringLiteral(BRASKVPN_SYSCONFDIR);
    if (QDir::isAbsolutePath(sysconfdir) || !QCoreApplication::instance())
        return QDir::cleanPath(sysconfdir + QStringLiteral("/braskvpn"));
    const QString prefix =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" BRASKVPN_PREFIX_FROM_BINDIR));
    if (prefix == QLatin1String("/usr"))
        return QStringLiteral("/etc/braskvpn");
    return QDir::cleanPath(prefix + QLatin1Char('/') + sysconfdir + QStringLiteral("/braskvpn"));
}
} // namespace platform::BundleInfo
