#include "services/UpdateChecker.h"

#include "platform/BundleInfo.h"
#include "platform/Deployment.h"
#include "services/SafeUrl.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <memory>
#include <optional>

namespace {

// The decoded version policy file.
struct VersionInfo {
    QString latestVersion;
    QString minimumRequired;
    QString downloadURL;
    std::optional<QString> releaseNotesRu;
    std::optional<QString> releaseNotesEn;
};

std::optional<VersionInfo> decodeVersionInfo(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const auto required = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        return v.toString();
    };
    // Absent or null gives none; anything but a string fails the whole file.
    bool notesValid = true;
    const auto optional = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString())
            notesValid = false;
        return v.toString();
    };
    VersionInfo info;
    const auto latest = required("latest_version");
    const auto minimum = required("minimum_required");
    const auto download = required("download_url");
    info.releaseNotesRu = optional("release_notes_ru");
    info.releaseNotesEn = optional("release_notes_en");
    if (!latest || !minimum || !download || !notesValid)
        return std::nullopt;
    info.latestVersion = *latest;
    info.minimumRequired = *minimum;
    info.downloadURL = *download;
    return info;
}

// One session for the process, like the platform's shared one; it outlives every checker, so a reply in
// flight never dies with the object that asked for it.
QNetworkAccessManager& sharedSession()
{
    static QNetworkAccessManager* session = new QNetworkAccessManager;
    return *session;
}

// A reply that ends transport-wise: no HTTP answer, a TLS or network failure, a time-out, an abort.
// HTTP error statuses are not failures here; their bodies are read like any other.
bool isTransportFailure(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    const int error = reply.error();
    const bool contentOrServerError = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
                                      (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return error != QNetworkReply::NoError && !contentOrServerError;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent)
{
    const platform::Deployment deployment = platform::Deployment::load();
    const QString host = deployment.webServerHost;
    const QUrl root(QStringLiteral("https://%1").arg(host), QUrl::StrictMode);
    if (!host.isEmpty() && SafeUrl::isWebUrl(root) && root.path().isEmpty()) {
        m_downloadURL = root;
        m_apiURL = root;
        m_apiURL.setPath(QStringLiteral("/api/version.json"));
    }
    m_extraCaFile = deployment.extraCaFile;
    // Test deployments shorten the wait for a server that never answers.
    const QJsonValue timeout = deployment.raw.value(QStringLiteral("update_check_timeout_ms"));
    if (timeout.isDouble() && timeout.toInt() > 0)
        m_timeoutMs = timeout.toInt();
}

QString UpdateChecker::currentVersion() const
{
    const QString version = platform::BundleInfo::shortVersion();
    return version.isEmpty() ? QStringLiteral("\u2014") : version;
}

void UpdateChecker::startCheck() { checkForUpdate(); }

QCoro::Task<> UpdateChecker::checkForUpdate()
{
    const QString installed = platform::BundleInfo::shortVersion();
    if (installed.isEmpty() || !m_apiURL.isValid())
        co_return;

    QNetworkRequest request(m_apiURL);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("BraskVPN-UpdateChecker/1.0"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraCaFile.isEmpty()) {
        // In addition to the system's authorities, never instead of them.
        QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
        authorities += tls.caCertificates();
        authorities += QSslCertificate::fromPath(m_extraCaFile, QSsl::Pem);
        tls.setCaCertificates(authorities);
    }
    request.setSslConfiguration(tls);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(sharedSession().get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* raw = reply.get();
    const auto enforceLimit = [raw](qint64 received, qint64 total) {
        if (received > kMaxBodyBytes || total > kMaxBodyBytes)
            raw->abort();
    };
    connect(raw, &QNetworkReply::downloadProgress, raw, enforceLimit);

    QPointer<UpdateChecker> self(this);
    co_await reply.get();
    if (!self || isTransportFailure(*raw) || !raw->isOpen())
        co_return;
    const QByteArray body = raw->read(kMaxBodyBytes + 1);
    if (body.size() > kMaxBodyBytes)
        co_return;
    const std::optional<VersionInfo> info = decodeVersionInfo(body);
    if (!info)
        co_return;

    if (self->m_latestVersion != info->latestVersion) {
        self->m_latestVersion = info->latestVersion;
        emit self->latestVersionChanged();
    }
    if (const auto url = SafeUrl::parseWebUrl(info->downloadURL); url && *url != self->m_downloadURL) {
        self->m_downloadURL = *url;
        emit self->downloadURLChanged();
    }
    const bool required = isVersion(installed, info->minimumRequired);
    if (self->m_updateRequired != required) {
        self->m_updateRequired = required;
        emit self->updateRequiredChanged();
    }
}

QList<qint64> UpdateChecker::versionComponents(const QString& version)
{
    QList<qint64> components;
    for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const qsizetype digitsFrom = (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) ? 1 : 0;
        if (piece.size() == digitsFrom)
            continue;
        if (!std::all_of(piece.begin() + digitsFrom, piece.end(), isAsciiDigit))
            continue;
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok);
        if (ok)
            components.append(value);
    }
    return components;
}

bool UpdateChecker::isVersion(const QString& version, const QString& lowerThan)
{
    const QList<qint64> a = versionComponents(version);
    const QList<qint64> b = versionComponents(lowerThan);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a.at(i) : 0;
        const qint64 y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y;
    }
    return false;
}
