/*
 * Escapes each line, keeps a copy in a list shared by the whole process under one mutex, and sends
 * the line to syslog, opening the log connection only on the first write.
 */
#include "platform/SystemLog.h"

#include "platform/LogText.h"

#include <QMutex>
#include <syslog.h>

namespace platform::SystemLog {

namespace {
QMutex mutex;
QStringList& lines()
{
    static QStringList recorded;
    return recorded;
}
} // namespace

void write(const QString& text)
{
    const QString line = logEscaped(text);
    {
        QMutexLocker lock(&mutex);
        lines().append(line);
    }
    static const bool opened = [] {
        openlog("BraskVPN", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    // The line goes through a "%s" format, so a percent sign in it is printed rather than read as
    // a directive.
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

QStringList recordedLines()
{
    QMutexLocker lock(&mutex);
    return lines();
}

void clearRecordedLines()
{
    QMutexLocker lock(&mutex);
    lines().clear();
}

} // namespace platform::SystemLog
