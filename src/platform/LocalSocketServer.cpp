#include "platform/LocalSocketServer.h"

#include "platform/SocketFolder.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

LocalSocketServer::LocalSocketServer(QObject* parent) : QLocalServer(parent) {}

LocalSocketServer::~LocalSocketServer()
{
    // Closed while the folder's descriptor is still open: the server's address may name the folder
    // through it, and closing removes the socket file by that address.
    close();
}

bool LocalSocketServer::listenIn(const QString& folder, const QString& name, QString* error)
{
    m_folder = std::make_unique<SocketFolder>(folder);
    const int listening = m_folder->listen(name, error);
    if (listening < 0)
        return false;
    if (!listen(listening)) {
        ::close(listening);
        *error = QStringLiteral("cannot listen on %1/%2: %3").arg(folder, name, errorString());
        return false;
    }
    m_path = folder + QLatin1Char('/') + name;
    m_folder->identify(name, &m_device, &m_inode);
    return true;
}

bool LocalSocketServer::isInPlace() const
{
    struct stat info {};
    return isListening() && ::lstat(QFile::encodeName(m_path).constData(), &info) == 0 && info.st_dev == m_device &&
           info.st_ino == m_inode;
}

} // namespace platform
