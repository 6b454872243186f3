/*
 * Both parsing and opening go through isWebUrl, so every path applies the same https-only check.
 */
#include "services/SafeUrl.h"

#include <QDesktopServices>

namespace SafeUrl {

bool isWebUrl(const QUrl& url)
{
    // The scheme is compared case-insensitively, so "HTTPS" passes too.
    return url.isValid() && !url.isRelative() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

std::optional<QUrl> parseWebUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebUrl(url))
        return std::nullopt;
    return url;
}

bool openWebUrl(const QUrl& url)
{
    if (!isWebUrl(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace SafeUrl
