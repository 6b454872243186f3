#pragma once

#include <QLocalServer>
#include <QString>
#include <memory>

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

private:
    std::unique_ptr<SocketFolder> m_folder;
};

} // namespace platform
