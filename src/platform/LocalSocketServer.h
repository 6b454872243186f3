#pragma once

#include <QLocalServer>
#include <QString>
#include <memory>
#include <sys/types.h>

namespace platform {

class SocketFolder;

// A local server on a socket file in a folder, however long the folder's path (bound through
// SocketFolder): a file left at the name by a holder that died is replaced, and the socket is
// owner-only (0600) whatever the umask.
class LocalSocketServer : public QLocalServer {
public:
    explicit LocalSocketServer(QObject* parent = nullptr);
    ~LocalSocketServer() override;

    // False with `error` set when it cannot listen.
    bool listenIn(const QString& folder, const QString& name, QString* error);
    // Whether the folder's path and the name still lead to the socket file this server made: false once
    // that file or its folder was deleted, renamed or replaced, and no one can connect by that path.
    bool isInPlace() const;

private:
    std::unique_ptr<SocketFolder> m_folder;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace platform
