/*
 * Names the service's runtime socket, lock, pid and log files and frames its socket messages as
 * one compact JSON object per newline-terminated line. When the runtime root is shared, the names
 * carry the data-root key, so instances with different data roots get separate files.
 */
#include "platform/vpn/ServiceLink.h"

#include "platform/Paths.h"

#include <QJsonDocument>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::vpn::ServiceLink {

namespace {
QString fileName(const QString& suffix) {
    const QString base = Paths::runtimeRootIsShared() ? QStringLiteral("vpnd-") + Paths::dataRootKey()
                                                      : QStringLiteral("vpnd");
    return base + suffix;
}
} // namespace

QString socketName() {
    return fileName(QStringLiteral(".sock"));
}
QString socketPath() {
    return Paths::runtimeRoot() + QLatin1Char('/') + socketName();
}
QString lockPath() {
    return Paths::runtimeRoot() + QLatin1Char('/') + fileName(QStringLiteral(".lock"));
}
QString pidPath() {
    return Paths::runtimeRoot() + QLatin1Char('/') + fileName(QStringLiteral(".pid"));
}
QString logPath() {
    return Paths::runtimeRoot() + QStringLiteral("/logs/") + fileName(QStringLiteral(".log"));
}

QByteArray frame(const QJsonObject& message) {
    // Compact JSON escapes newlines inside strings, so the added newline is the only one in a
    // frame and delimits it.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

bool takeMessages(QByteArray& buffer, QList<QJsonObject>* messages) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = buffer.indexOf('\n', start);
        if (end < 0)
            break;
        // Line length excludes the newline; an oversized line fails before it is parsed.
        if (end - start > kMaxMessageBytes)
            return false;
        const QByteArray line = buffer.mid(start, end - start);
        start = end + 1;
        // Blank and whitespace-only lines are skipped.
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // On failure the messages taken so far stay in the list and the buffer is not trimmed.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return false;
        messages->append(document.object());
    }
    // Only complete lines are removed; a trailing partial line waits for the next read.
    buffer.remove(0, start);
    // A partial line already longer than the limit fails at once instead of waiting for its
    // newline.
    return buffer.size() <= kMaxMessageBytes;
}

bool peerIsSameUser(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // A failed credential query counts as a different user.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    // The peer's user id must equal this process's effective user id.
    return credentials.uid == ::geteuid();
}

} // namespace platform::vpn::ServiceLink
