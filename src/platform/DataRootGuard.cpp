/*
 * Records each root folder by its cleaned absolute path and its device and inode, and refuses
 * writes under those paths once any of them stops naming the recorded folder. hold() skips paths
 * already held, appends the new root, raises g_held and rewrites the environment variable, so
 * processes started later inherit the whole list. holdInherited() reads that variable back, then
 * adds the current roots. intact() stats every root again on each call until a mismatch latches
 * g_lost; allowsWrite() asks it only for paths at or under a root.
 */
#include "platform/DataRootGuard.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <algorithm>
#include <atomic>
#include <sys/stat.h>

namespace platform::DataRootGuard {

namespace {
struct Held {
    QString path;
    ProcessLock::FileId id;
};
// Filled on start-up, before any other thread writes; only read after that, from any thread.
QList<Held> g_roots;
std::atomic<bool> g_held{false};
std::atomic<bool> g_lost{false};

// The held folders, one "<device> <inode> <path>" line each, for the processes started from here. The
// path's bytes go in hex: any byte a path may hold, a newline or a space too, gets through.
constexpr char kInheritedVariable[] = "BRASKVPN_HELD_ROOTS";

// Relative paths resolve against the current directory, and "." and ".." are folded, so
// "/data/x/../y" and "/data/y" compare as the same root.
QString cleaned(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

void passOnToChildren()
{
    QByteArray lines;
    for (const Held& root : std::as_const(g_roots))
        lines += QByteArray::number(quint64(root.id.device)) + ' ' + QByteArray::number(quint64(root.id.inode)) +
                 ' ' + QFile::encodeName(root.path).toHex() + '\n';
    // The variable is replaced whole each time, so it always lists every root held so far.
    qputenv(kInheritedVariable, lines);
}

bool isHeld(const QString& path)
{
    return std::any_of(g_roots.cbegin(), g_roots.cend(), [&path](const Held& root) { return root.path == path; });
}
} // namespace

void hold(const QString& folder, ProcessLock::FileId id)
{
    const QString path = cleaned(folder);
    // The first hold of a path wins, so an inherited id is kept when holdCurrent() later stats the
    // same path.
    if (isHeld(path))
        return;
    g_roots.append({path, id});
    // Release pairs with the acquire loads in intact() and allowsWrite(), so a reader that sees
    // true also sees the appended roots.
    g_held.store(true, std::memory_order_release);
    passOnToChildren();
}

void holdInherited()
{
    for (const QByteArray& line : qgetenv(kInheritedVariable).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The empty piece after the last newline, and any malformed line, is skipped here.
        if (fields.size() != 3)
            continue;
        bool deviceOk = false;
        bool inodeOk = false;
        const ProcessLock::FileId id{dev_t(fields[0].toULongLong(&deviceOk)), ino_t(fields[1].toULongLong(&inodeOk))};
        const QByteArray path = QByteArray::fromHex(fields[2]);
        if (deviceOk && inodeOk && !path.isEmpty())
            hold(QFile::decodeName(path), id);
    }
    holdCurrent();
}

void holdCurrent()
{
    for (const QString& root : {qEnvironmentVariable("BRASKVPN_ROOT"), Paths::dataRoot()}) {
        struct stat info {};
        if (!root.isEmpty() && ::stat(QFile::encodeName(root).constData(), &info) == 0)
            hold(root, {info.st_dev, info.st_ino});
    }
}

bool intact()
{
    if (!g_held.load(std::memory_order_acquire))
        return true;
    if (g_lost)
        return false;
    for (const Held& root : std::as_const(g_roots)) {
        struct stat info {};
        if (::stat(QFile::encodeName(root.path).constData(), &info) != 0 ||
            !(ProcessLock::FileId{info.st_dev, info.st_ino} == root.id)) {
            g_lost = true;
            return false;
        }
    }
    return true;
}

void giveUp() { g_lost = true; }

bool allowsWrite(const QString& path)
{
    if (!g_held.load(std::memory_order_acquire))
        return true;
    const QString target = cleaned(path);
    const bool underRoot = std::any_of(g_roots.cbegin(), g_roots.cend(), [&target](const Held& root) {
        // The appended '/' keeps siblings apart: with root "/a/b", "/a/b/c" is under it but
        // "/a/bc" is not.
        return target == root.path || target.startsWith(root.path + QLatin1Char('/'));
    });
    // Paths outside every root stay writable even after the roots are lost.
    return !underRoot || intact();
}

} // namespace platform::DataRootGuard
