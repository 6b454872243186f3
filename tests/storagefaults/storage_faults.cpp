// Preloaded into a test's processes, it makes the storage under one folder misbehave as a real disk or
// file server does, while a control file says so:
//   BRASKVPN_FAULTY_FOLDER   the folder whose files misbehave (and everything under it)
//   BRASKVPN_FAULT_CONTROL   a folder of control files; while one of these exists, its fault holds:
//     full   writes to files under the folder fail with ENOSPC (a disk with no block left)
//     unsynced  writes go through but fsync fails with ENOSPC (space promised, then not found)
//     stalled   open, unlink and rename of paths under the folder wait, as on a hung file server, for
//               as long as someone holds an exclusive flock on the control file
// The control files are outside the folder; the shim reads them with raw system calls.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

const char* setting(const char* name)
{
    const char* value = ::getenv(name);
    return value && *value ? value : nullptr;
}

bool controlExists(const char* fault)
{
    const char* control = setting("BRASKVPN_FAULT_CONTROL");
    if (!control)
        return false;
    const std::string path = std::string(control) + '/' + fault;
    return ::syscall(SYS_faccessat, AT_FDCWD, path.c_str(), F_OK) == 0;
}

bool underFolder(const std::string& path)
{
    const char* folder = setting("BRASKVPN_FAULTY_FOLDER");
    if (!folder)
        return false;
    const size_t length = std::strlen(folder);
    return path.compare(0, length, folder) == 0 && (path.size() == length || path[length] == '/');
}

std::string linkTarget(const std::string& link)
{
    char buffer[4096];
    const ssize_t length = ::syscall(SYS_readlinkat, AT_FDCWD, link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

std::string pathOf(int fd) { return linkTarget("/proc/self/fd/" + std::to_string(fd)); }

// The path a call names, relative ones resolved against their folder's descriptor.
std::string resolved(int folder, const char* path)
{
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    const std::string base = folder == AT_FDCWD ? linkTarget("/proc/self/cwd") : pathOf(folder);
    return base + '/' + path;
}

bool fileUnderFolder(int fd) { return fd > 2 && underFolder(pathOf(fd)); }

// Waits while the test holds the stall's control file locked.
void waitWhileStalled(int folder, const char* path)
{
    if (!controlExists("stalled") || !underFolder(resolved(folder, path)))
        return;
    const std::string gate = std::string(setting("BRASKVPN_FAULT_CONTROL")) + "/stalled";
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, gate.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd < 0)
        return; // released meanwhile
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

bool failWrite(int fd)
{
    if (controlExists("full") && fileUnderFolder(fd)) {
        errno = ENOSPC;
        return true;
    }
    return false;
}

bool failSync(int fd)
{
    if (controlExists("unsynced") && fileUnderFolder(fd)) {
        errno = ENOSPC;
        return true;
    }
    return false;
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return failWrite(fd) ? -1 : real(fd, data, size);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return failWrite(fd) ? -1 : real(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return failWrite(fd) ? -1 : real(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return failWrite(fd) ? -1 : real(fd, parts, count);
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    return failSync(fd) ? -1 : real(fd);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    return failSync(fd) ? -1 : real(fd);
}

#define BRASKVPN_STALLING_OPEN(name)                                                                         \
    int name(const char* path, int flags, ...)                                                               \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        const mode_t mode = modeArgument(flags, arguments);                                                  \
        va_end(arguments);                                                                                   \
        static const auto real = next<int (*)(const char*, int, ...)>(#name);                                \
        waitWhileStalled(AT_FDCWD, path);                                                                    \
        return real(path, flags, mode);                                                                      \
    }
#define BRASKVPN_STALLING_OPENAT(name)                                                                       \
    int name(int folder, const char* path, int flags, ...)                                                   \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        const mode_t mode = modeArgument(flags, arguments);                                                  \
        va_end(arguments);                                                                                   \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#name);                           \
        waitWhileStalled(folder, path);                                                                      \
        return real(folder, path, flags, mode);                                                              \
    }
BRASKVPN_STALLING_OPEN(open)
BRASKVPN_STALLING_OPEN(open64)
BRASKVPN_STALLING_OPENAT(openat)
BRASKVPN_STALLING_OPENAT(openat64)

// What a fortified build calls for an open whose flags it cannot check at compile time.
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }
int __openat64_2(int folder, const char* path, int flags) { return openat64(folder, path, flags); }

int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    waitWhileStalled(AT_FDCWD, path);
    return real(path);
}

int unlinkat(int folder, const char* path, int flags)
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    waitWhileStalled(folder, path);
    return real(folder, path, flags);
}

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    waitWhileStalled(AT_FDCWD, to);
    return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    waitWhileStalled(toFolder, to);
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    waitWhileStalled(toFolder, to);
    return real(fromFolder, from, toFolder, to, flags);
}

// Tests look this symbol up to know the faults can apply to them.
__attribute__((visibility("default"))) int braskvpn_storage_faults = 1;
}
