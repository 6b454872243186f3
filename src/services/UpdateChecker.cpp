/*
 * Fetches the version policy and publishes what it says. The constructor builds the API and
 * download addresses from the deployment's web server host. checkForUpdate sends one size- and
 * time-bounded request and waits for the fetch's finished signal. It then decodes the body and
 * updates each property only when its value differs, emitting that property's change signal.
 * m_fetch connects a running check to the destructor, which cancels it.
 */
#include "services/UpdateChecker.h"

#include "platform/BundleInfo.h"
#include "platform/Deployment.h"
#include "services/BoundedFetch.h"
#include "services/SafeUrl.h"
#include "services/VersionInfo.h"

#include <QCoroSignal>
#include <QPointer>

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent)
{
    const platform::Deployment deployment = platform::Deployment::load();
    const QString host = deployment.webServerHost;
    const QUrl root(QStringLiteral("https://%1").arg(host), QUrl::StrictMode);
    // A host that carries a path, such as "example.org/x", gives a non-empty path and is refused.
    // The API URL then stays invalid, and every check returns at once.
    if (!host.isEmpty() && SafeUrl::isWebUrl(root) && root.path().isEmpty()) {
        m_downloadURL = root;
        m_apiURL = root;
        m_apiURL.setPath(QStringLiteral("/api/version.json"));
    }
    m_extraCaFile = deployment.extraCaFile;
    // Test deployments shorten the wait for a server that never answers.
    const QJsonValue timeout = deployment.raw.value(QStringLiteral("update_check_timeout_ms"));
    // Only a positive JSON number replaces the default of 8000 ms.
    if (timeout.isDouble() && timeout.toInt() > 0)
        m_timeoutMs = timeout.toInt();
}

QString UpdateChecker::currentVersion() const
{
    const QString version = platform::BundleInfo::shortVersion();
    return version.isEmpty() ? QStringLiteral("\u2014") : version;
}

UpdateChecker::~UpdateChecker()
{
    // A check still under way stops now; its coroutine wakes up, finds the checker gone and ends.
    if (m_fetch)
        m_fetch->cancel();
}

void UpdateChecker::startCheck() { checkForUpdate(); }

QCoro::Task<> UpdateChecker::checkForUpdate()
{
    const QString installed = platform::BundleInfo::shortVersion();
    if (installed.isEmpty() || !m_apiURL.isValid())
        co_return;

    BoundedFetch::Request request;
    request.url = m_apiURL;
    request.userAgent = QByteArrayLiteral("BraskVPN-UpdateChecker/1.0");
    request.extraCaFile = m_extraCaFile;
    request.deadlineMs = m_timeoutMs;
    request.maxHeaderBytes = kMaxHeaderBytes;
    request.maxBodyBytes = kMaxBodyBytes;
    const BoundedFetch::Owned fetch = BoundedFetch::create();
    m_fetch = fetch.get();
    fetch->start(request);

    // Guards every member access after the await, because the checker may be destroyed while the
    // fetch runs.
    QPointer<UpdateChecker> self(this);
    co_await qCoro(fetch.get(), &BoundedFetch::finished);
    // Any body that came with an HTTP status is decoded, whatever the status; a failed exchange changes nothing.
    if (!self || fetch->outcome() != BoundedFetch::Outcome::Answered)
        co_return;
    const QByteArray body = fetch->body();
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
    // Compares the installed version to the minimum one component at a time: "1.9" against "1.10"
    // compares 9 with 10, so an update is required.
    const bool required = isVersion(installed, info->minimumRequired);
    if (self->m_updateRequired != required) {
        self->m_updateRequired = required;
        emit self->updateRequiredChanged();
    }
}
