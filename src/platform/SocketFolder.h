#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace platform {

// A folder that holds local sockets, however long its path. A socket address holds at most 107 bytes,
// so a deep data root cannot be named in one; bind and connect then go through this process's
// descriptor of the folder ("/proc/self/fd/<n>/<name>"), which is short whatever the folder's path.
// A listener is always bound that way: closing it removes its own file from the folder it was made
// in, even after that folder was renamed and another took its path. A path that fits is used as it is
// to connect. The descriptor lives as long as this object: a server bound
// through it is closed before the object goes.
class SocketFolder {
public:
    explicit SocketFolder(const QString& folder);
    ~SocketFolder();
    SocketFolder(const SocketFolder&) = delete;
    SocketFolder& operator=(const SocketFolder&) = delete;

    // A listening socket for `name` (a file left there by a holder that died is removed first),
    // owner-only (0600) whatever the umask. -1 with `error` set when it cannot be made.
    int listen(const QString& name, QString* error);
    // A connected socket to `name`, non-blocking; -1 when nothing listens there (yet), with errno set.
    int connect(const QString& name) const;
    // The device and inode of the file `name` in the folder this object opened, wherever that is now.
    bool identify(const QString& name, dev_t* device, ino_t* inode) const;

private:
    QByteArray address(const QByteArray& name) const;
    QByteArray addressThroughDescriptor(const QByteArray& name) const;

    QString m_folder;
    int m_fd = -1;
};

} // namespace platform
