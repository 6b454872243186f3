#include "AboutInfo.h"

#include "platform/BundleInfo.h"
#include "platform/Deployment.h"
#include "services/SafeUrl.h"

namespace {
QString stringOr(const QVariantMap& info, const QString& key, const QString& fallback)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}
} // namespace

AboutInfo::AboutInfo(QObject* parent)
    : QObject(parent), m_versionText(versionText(platform::BundleInfo::infoDictionary())),
      m_privacyUrl(privacyUrl(platform::Deployment::load().webServerHost))
{
}

QString AboutInfo::versionText(const QVariantMap& info)
{
    return stringOr(info, QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")) + QStringLiteral(" (") +
           stringOr(info, QStringLiteral("CFBundleVersion"), QStringLiteral("1")) + QLatin1Char(')');
}

QUrl AboutInfo::privacyUrl(const QString& webServerHost)
{
    if (webServerHost.isEmpty())
        return {};
    const auto url = SafeUrl::parseWebUrl(QStringLiteral("https://%1/privacy/").arg(webServerHost));
    // The host setting may only name the server: anything that moves the path, adds a query, a fragment
    // or user info, or lands in another place is refused.
    if (!url || url->path() != QLatin1String("/privacy/") || url->hasQuery() || url->hasFragment() ||
        !url->userInfo().isEmpty() || url->authority().compare(webServerHost, Qt::CaseInsensitive) != 0)
        return {};
    return *url;
}
