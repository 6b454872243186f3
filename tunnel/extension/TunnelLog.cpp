/*
 * Appends each line, prefixed with a UTC millisecond timestamp and the process id, to the tunnel
 * log, after making sure its directory and file exist as private ones.
 */
#include "TunnelLog.h"

#include "platform/LogText.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QFile>
#include <unistd.h>

namespace TunnelLog {

QString path() {
    return platform::Paths::runtimeRoot() + QStringLiteral("/logs/tunnel.log");
}

void write(const QString& line) {
    const QByteArray text = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + " [" +
                            QByteArray::number(qint64(::getpid())) + "] " + platform::logEscaped(line).toUtf8() + '\n';
    // If either cannot be made private, the line is dropped silently; write reports no failure to
    // its caller.
    if (!platform::Paths::ensurePrivateDir(platform::Paths::runtimeRoot() + QStringLiteral("/logs")) ||
        !platform::Paths::ensurePrivateFile(path()))
        return;
    QFile file(path());
    if (file.open(QIODevice::Append))
        file.write(text);
}

} // namespace TunnelLog
