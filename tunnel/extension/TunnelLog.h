#pragma once

#include <QString>

// The extension's own log, <runtime root>/logs/tunnel.log (owner-only). Never pass keys or PSKs. Lines
// carry values read from files; each line is escaped as a whole, so no value can end it or start another.
namespace TunnelLog {
QString path();
void write(const QString& line);
} // namespace TunnelLog
