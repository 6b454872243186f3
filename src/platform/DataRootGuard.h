#pragma once

#include "platform/ProcessLock.h"

#include <QString>

namespace platform {

// The root folders this app holds (the data root, tied to the folder it locked, and BRASKVPN_ROOT when
// set), by device and inode. When a root's path comes to name another folder, or none (it was renamed or
// deleted while the app ran), a later launch may lock a new folder there: from then on this process
// writes nothing more under those paths. Every file and folder write under them asks first
// (writeFileAtomically, ensurePrivateDir, ensurePrivateFile, the keychain's removal).
namespace DataRootGuard {
// Holds `folder` as the folder `id` names. Called on start-up, before any other thread writes.
void hold(const QString& folder, ProcessLock::FileId id);
// Holds the root folders not held yet as their paths name them now.
void holdCurrent();
// For the app's helper processes (the VPN service, the tunnel): holds the folders the process that
// started them holds, which every process started from here inherits. A root moved while a helper was
// starting is then seen as moved, never taken for the folder that took its path. Without that
// inheritance (started by hand), as holdCurrent().
void holdInherited();
// False once a held root's path no longer names its folder (and for good after that). True when none
// is held (tests).
bool intact();
// Another process holds the data root now: nothing more is written under the roots.
void giveUp();
// Whether a write to `path` may go ahead: anything outside the held roots, or under them while intact.
bool allowsWrite(const QString& path);
} // namespace DataRootGuard

} // namespace platform
