// Preloaded into a test's processes, it makes the storage under one folder misbehave as a real disk or
// file server does, while a control file says so:
//   BRASKVPN_FAULTY_FOLDER   the folder whose files misbehave (and everything under it)
//   BRASKVPN_FAULT_CONTROL   a folder of control files; while one of these exists, its fault holds:
//     full   writes to files under the folder fail with ENOSPC (a disk with no block left)
//     unsynced  writes go through but fsync fails with ENOSPC (space promised, then not found)
//     stalled   open, unlink and rename of paths under the folder wait, as on a hung file server, for
//               as long as someone holds an exclusive flock on the control file
// Once a fault has held up a call, "<fault>.met" appears beside its control file. The control files are
// outside the folder; the shim reads them with raw system calls.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Everything here may run inside a signal handler (a self-pipe's write): no allocation, only system
// calls and fixed buffers.
struct Path {
    char text[4096];
    size_t length = 0;
    bool append(const char* part, size_t size)
    {
        if (length + size >= sizeof text)
            return false;
        std::memcpy(text + length, part, size);
        length += size;
        text[length] = '\0';
        return true;
    }
    bool append(const char* part) { return append(part, std::strlen(part)); }
};

const char* setting(const char* name)
{
    const char* value = ::getenv(name);
    return value && *value ? value : nullptr;
}

bool controlPath(const char* fault, Path& path)
{
    const char* control = setting("BRASKVPN_FAULT_CONTROL");
    return control && path.append(control) && path.append("/") && path.append(fault);
}

bool controlExists(const char* fault)
{
    Path path;
    return controlPath(fault, path) && ::syscall(SYS_faccessat, AT_FDCWD, path.text, F_OK) == 0;
}

bool underFolder(const Path& path)
{
    const char* folder = setting("BRASKVPN_FAULTY_FOLDER");
    if (!folder)
        return false;
    const size_t length = std::strlen(folder);
    return path.length >= length && std::memcmp(path.text, folder, length) == 0 &&
           (path.length == length || path.text[length] == '/');
}

bool appendLinkTarget(const char* link, Path& path)
{
    const ssize_t length = ::syscall(SYS_readlinkat, AT_FDCWD, link, path.text + path.length,
                                     sizeof path.text - path.length - 1);
    if (length <= 0)
        return false;
    path.length += size_t(length);
    path.text[path.length] = '\0';
    return true;
}

bool appendPathOf(int fd, Path& path)
{
    Path link;
    char digits[16];
    size_t count = 0;
    for (unsigned value = unsigned(fd); count == 0 || value > 0; value /= 10)
        digits[count++] = char('0' + value % 10);
    if (!link.append("/proc/self/fd/"))
        return false;
    while (count > 0)
        link.append(&digits[--count], 1);
    return appendLinkTarget(link.text, path);
}

// The path a call names, a relative one resolved against its folder's descriptor.
bool resolved(int folder, const char* name, Path& path)
{
    if (!name)
        return false;
    if (name[0] == '/')
        return path.append(name);
    const bool base = folder == AT_FDCWD ? appendLinkTarget("/proc/self/cwd", path) : appendPathOf(folder, path);
    return base && path.append("/") && path.append(name);
}

bool fileUnderFolder(int fd)
{
    Path path;
    return fd > 2 && appendPathOf(fd, path) && underFolder(path);
}

// Tells the test that `fault` has held up a call: "<fault>.met" appears beside its control file.
void noteMet(const char* fault)
{
    Path path;
    if (!controlPath(fault, path) || !path.append(".met"))
        return;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, path.text, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (fd >= 0)
        ::close(fd);
}

// Waits while the test holds the stall's control file locked.
void waitWhileStalled(int folder, const char* name)
{
    const int saved = errno;
    const auto restore = [saved] { errno = saved; };
    Path path;
    Path gate;
    if (!controlPath("stalled", gate) || ::syscall(SYS_faccessat, AT_FDCWD, gate.text, F_OK) != 0 ||
        !resolved(folder, name, path) || !underFolder(path))
        return restore();
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, gate.text, O_RDONLY | O_CLOEXEC));
    if (fd < 0)
        return restore(); // released meanwhile
    noteMet("stalled");
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    ::close(fd);
    restore();
}

// Whether a call on `fd` fails with ENOSPC under `fault`; errno stays as it was otherwise.
bool failsFor(const char* fault, int fd)
{
    const int saved = errno;
    const bool fails = controlExists(fault) && fileUnderFolder(fd);
    if (fails)
        noteMet(fault);
    errno = fails ? ENOSPC : saved;
    return fails;
}

bool failWrite(int fd) { return failsFor("full", fd); }
bool failSync(int fd) { return failsFor("unsynced", fd); }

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
