#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// How screens open a link (the download page, the privacy page): through the web-URL gate, never
// through Qt.openUrlExternally directly.
class UrlOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit UrlOpener(QObject* parent = nullptr) : QObject(parent) {}

    // Opens an absolute https address with a host in the browser; anything else is refused (false).
    Q_INVOKABLE bool open(const QUrl& url) const;
    Q_INVOKABLE bool isWebUrl(const QUrl& url) const;
};
