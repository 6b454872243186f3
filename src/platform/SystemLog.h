#pragma once

#include <QString>
#include <QStringList>

namespace platform::SystemLog {
// Writes one line to the system log (syslog, identity "BraskVPN"), its control characters escaped.
// Never pass secrets.
void write(const QString& line);
// Lines written by this process, for tests.
QStringList recordedLines();
void clearRecordedLines();
} // namespace platform::SystemLog
