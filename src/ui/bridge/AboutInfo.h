#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the settings screen's about box shows: the version with its build number and the address of the
// maker's privacy page, worked out once from the bundle and the deployment.
class AboutInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QUrl privacyUrl READ privacyUrl CONSTANT)

public:
    explicit AboutInfo(QObject* parent = nullptr);

    QString versionText() const { return m_versionText; }
    // Empty when the deployment's web host gives no valid https address.
    QUrl privacyUrl() const { return m_privacyUrl; }

    // "S (B)" from an information dictionary; a missing or non-string value reads "1.0" / "1".
    static QString versionText(const QVariantMap& info);
    // https://<host>/privacy/ for a bare "host" or "host:port"; empty for anything else (a path, a
    // query, user info or characters that make the address mean something else).
    static QUrl privacyUrl(const QString& webServerHost);

private:
    QString m_versionText;
    QUrl m_privacyUrl;
};
