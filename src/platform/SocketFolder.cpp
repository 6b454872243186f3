/*
 * Opens the folder once as an O_PATH descriptor and builds socket addresses from it. connect()
 * uses the plain path when it fits in sun_path, and listen() always goes through
 * /proc/self/fd/<n>/<name>. The descriptor is used by every call and closed with the object. Each
 * method returns -1 or false when that open failed.
 */
#include "platform/SocketFolder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {
// One byte of the 108-byte sun_path is kept zero, so at most 107 path bytes fit and the zeroed
// address stays terminated.
constexpr size_t kMaxAddressBytes = sizeof(sockaddr_un::sun_path) - 1;

bool toAddress(const QByteArray& path, sockaddr_un* address)
{
    // Too long gives false, never a cut address that would name another file.
    if (size_t(path.size()) > kMaxAddressBytes)
        return false;
    *address = {};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}
} // namespace

SocketFolder::SocketFolder(const QString& folder)
    : m_folder(folder)
    , m_fd(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

SocketFolder::~SocketFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray SocketFolder::address(const QByteArray& name) const
{
    // Example: folder /tmp/x and name app-k.sock give a 17-byte path, used as it is.
    const QByteArray direct = QFile::encodeName(m_folder) + '/' + name;
    if (size_t(direct.size()) <= kMaxAddressBytes)
        return direct;
    return addressThroughDescriptor(name);
}

QByteArray SocketFolder::addressThroughDescriptor(const QByteArray& name) const
{
    return "/proc/self/fd/" + QByteArray::number(m_fd) + '/' + name;
}

int SocketFolder::listen(const QString& name, QString* error)
{
    const QByteArray fileName = QFile::encodeName(name);
    const auto fail = [&](const QString& what) {
        *error = QStringLiteral("cannot listen on %1/%2: %3")
                     .arg(m_folder, name, what.isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : what);
        return -1;
    };
    if (m_fd < 0)
        return fail({});
    sockaddr_un socketAddress{};
    if (!toAddress(addressThroughDescriptor(fileName), &socketAddress))
        return fail(QStringLiteral("the folder's path is too long"));
    ::unlinkat(m_fd, fileName.constData(), 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail({});
    // fchmodat after bind gives 0600 whatever the umask. Any failure closes the socket with errno
    // kept, so fail() reports the real cause.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress)) != 0 ||
        ::fchmodat(m_fd, fileName.constData(), 0600, 0) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail({});
    }
    return fd;
}

int SocketFolder::connect(const QString& name) const
{
    sockaddr_un socketAddress{};
    if (m_fd < 0 || !toAddress(address(QFile::encodeName(name)), &socketAddress)) {
        // With a valid descriptor, the only cause left is a too-long address, and toAddress sets
        // no errno for that.
        if (m_fd >= 0)
            errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A local connect completes at once or not at all (EAGAIN: the listener's queue is full).
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress)) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

bool SocketFolder::identify(const QString& name, dev_t* device, ino_t* inode) const
{
    struct stat info {};
    // With AT_SYMLINK_NOFOLLOW, a symlink at the name is identified itself, not its target.
    if (m_fd < 0 || ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    *device = info.st_dev;
    *inode = info.st_ino;
    return true;
}

} // namespace platform
