#pragma once

#include <QString>

// The extension's own log, <runtime root>/logs/tunnel.log (owner-only). Never pass keys or PSKs.
namespace TunnelLog {
QString path();
void write(const QString& line);
} // namespace TunnelLog
