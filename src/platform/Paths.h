#pragma once

#include <QString>

namespace platform {

// Where BraskVPN keeps its files. BRASKVPN_ROOT, when set, moves every root under one folder (tests and
// the demo run isolated that way); otherwise the XDG base directories apply. Read on every call, so a
// test may point it elsewhere at any time.
namespace Paths {
// Private data of the app and its tunnel (defaults, keychain, VPN profiles, app-group containers).
QString dataRoot();
// User configuration (the deployment file).
QString configRoot();
// Transient state: sockets, pid files, logs of helper processes.
QString runtimeRoot();
// Creates a directory (and its parents) with owner-only permissions. Returns false when it cannot.
bool ensurePrivateDir(const QString& path);
} // namespace Paths

} // namespace platform
