#include "QmlTestSupport.h"

#include "platform/Feedback.h"
#include "platform/ads/AdOverlayPresenter.h"
#include "services/TimeManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

QStringList QmlTestSupport::feedbackEvents() const
{
    return platform::FeedbackSink::events();
}

int QmlTestSupport::feedbackCount(const QString& event) const
{
    return platform::FeedbackSink::count(event);
}

void QmlTestSupport::clearFeedback()
{
    platform::FeedbackSink::clear();
}

bool QmlTestSupport::presentAd(const QString& title, int seconds)
{
    using platform::ads::AdPresenter;
    m_adEvents.clear();
    platform::ads::HouseAd ad;
    ad.id = QStringLiteral("test");
    ad.title = title;
    ad.message = QStringLiteral("message");
    ad.durationSeconds = seconds;
    return platform::ads::AdOverlayPresenter::instance().present(ad, [this](AdPresenter::Event event) {
        static const char* names[] = {"presented", "clicked", "completed", "closed"};
        m_adEvents.append(QString::fromLatin1(names[int(event)]));
    });
}

void QmlTestSupport::setCredit(double seconds)
{
    TimeManager::shared().setRemainingTime(seconds);
}

QVariantMap QmlTestSupport::readSharedMirror() const
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/tests/helpers/braskvpn_defaults_peer"),
               {QStringLiteral("read")});
    if (!peer.waitForFinished(30000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        peer.kill();
        peer.waitForFinished(5000);
        return {};
    }
    return QJsonDocument::fromJson(peer.readAllStandardOutput()).object().toVariantMap();
}
