// Preloaded into a test's processes, it applies the locking rules of an NFS client to every lock they
// take: flock becomes a byte-range lock there, so an exclusive lock on a descriptor not opened for
// writing (a folder, a file opened read-only, an O_PATH descriptor) fails with EBADF.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

namespace {
bool writable(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_PATH) == 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool isLockCommand(int command)
{
    return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

using Fcntl = int (*)(int, int, ...);

int forwardFcntl(const char* name, int fd, int command, void* argument)
{
    const auto next = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, name));
    if (isLockCommand(command) && argument && static_cast<const struct flock*>(argument)->l_type == F_WRLCK &&
        !writable(fd)) {
        errno = EBADF;
        return -1;
    }
    return next(fd, command, argument);
}
} // namespace

extern "C" {
// Tests look this symbol up to know the rules apply to them.
__attribute__((visibility("default"))) int braskvpn_nfs_lock_rules = 1;

int flock(int fd, int operation) __THROW
{
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if ((operation & LOCK_EX) && !writable(fd)) {
        errno = EBADF;
        return -1;
    }
    return next(fd, operation);
}

int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return forwardFcntl("fcntl", fd, command, argument);
}

int fcntl64(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return forwardFcntl("fcntl64", fd, command, argument);
}
}
