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
// True when the runtime root is XDG_RUNTIME_DIR's, which every data root of the user shares: what a
// process keeps there for one root carries that root's key.
bool runtimeRootIsShared();
// A short, stable name of the data root, made from the folder's identity (device, inode, birth time), so
// every path that leads to one root gives one key and a new folder on an old path another. Asked once the
// root exists.
QString dataRootKey();
// Creates a directory and any missing parent owner-only (0700, whatever the umask). Every folder at or
// under the data or runtime root, also one reached through a link, must be the user's own (the
// effective uid's): one open to others is closed (0700), another user's is refused. Folders above the
// roots are left as they are. Returns false when the directory cannot be made or is refused, with the
// reason in `reason` and its code in errno.
bool ensurePrivateDir(const QString& path, QString* reason = nullptr);
// Creates an empty owner-only file (0600, whatever the umask) unless it exists; an existing one of ours
// is made 0600, another user's is refused. For files that others create by name (a child's log). False
// when it cannot be made or is refused.
bool ensurePrivateFile(const QString& path);
} // namespace Paths

} // namespace platform
