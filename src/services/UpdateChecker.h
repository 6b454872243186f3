#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class BoundedFetch;

// The mandatory-update gate: once per launch it fetches the version policy file from the maker's web
// server and publishes whether the installed version is below the required minimum. Every failure is
// silent and leaves the fields as they were, so a failed check never blocks the app.
class UpdateChecker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updateRequiredChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(QUrl downloadURL READ downloadURL NOTIFY downloadURLChanged)
    // The installed short version, or "—" when the build has none.
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)

public:
    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    bool updateRequired() const { return m_updateRequired; }
    QString latestVersion() const { return m_latestVersion; }
    QUrl downloadURL() const { return m_downloadURL; }
    QString currentVersion() const;
    QUrl apiURL() const { return m_apiURL; }

    // Fetches the policy file and applies it; never fails.
    QCoro::Task<> checkForUpdate();
    // Starts checkForUpdate() without waiting for it (the app scene calls this once, when shown).
    Q_INVOKABLE void startCheck();

    // Dotted version text to its numeric components: pieces that are not an optional sign followed by
    // ASCII digits within the 64-bit range are dropped.
    static QList<qint64> versionComponents(const QString& version);
    // Component-wise comparison, the shorter list padded with zeros.
    static bool isVersion(const QString& version, const QString& lowerThan);

    static constexpr qint64 kMaxBodyBytes = 8 * 1024;
    // Over every header line of the exchange, status lines included.
    static constexpr qint64 kMaxHeaderBytes = 32 * 1024;
    // Over the whole exchange, from the connect to the last byte of the body.
    static constexpr int kDefaultTimeoutMs = 8000;

signals:
    void updateRequiredChanged();
    void latestVersionChanged();
    void downloadURLChanged();

private:
    bool m_updateRequired = false;
    QString m_latestVersion;
    QUrl m_downloadURL;
    QUrl m_apiURL;
    int m_timeoutMs = kDefaultTimeoutMs;
    QPointer<BoundedFetch> m_fetch;
    QString m_extraCaFile;
};
