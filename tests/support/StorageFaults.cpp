/*
 * Sets up the storage fault library: its environment, a rerun over a fresh temporary folder, and
 * Hold objects that switch one fault on by creating its control file and off by removing it. The
 * library counts as loaded when its symbol resolves in this process.
 */
#include "StorageFaults.h"

#include "Preload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace StorageFaults {

namespace {
const QString kFolder = QStringLiteral("BRASKVPN_FAULTY_FOLDER");
const QString kControl = QStringLiteral("BRASKVPN_FAULT_CONTROL");

QString controlName(Fault fault)
{
    switch (fault) {
    case Fault::Full: return QStringLiteral("full");
    case Fault::Unsynced: return QStringLiteral("unsynced");
    case Fault::Stalled: return QStringLiteral("stalled");
    }
    return {};
}
} // namespace

QProcessEnvironment applied(const QString& folder, const QString& control, QProcessEnvironment environment)
{
    environment.insert(kFolder, folder);
    environment.insert(kControl, control);
    return Preload::applied(QStringLiteral(BRASKVPN_STORAGE_FAULTS), std::move(environment));
}

void reexecOverTemporaryFolder(char** argv)
{
    if (::dlsym(RTLD_DEFAULT, "braskvpn_storage_faults"))
        return;
    // mkdtemp fills in the XXXXXX in place, so base holds the new path afterwards; "disk" is the
    // faulty folder and "control" holds the control files, both inside it.
    QByteArray base = QFile::encodeName(QDir::tempPath() + QStringLiteral("/braskvpn-faults-XXXXXX"));
    if (!::mkdtemp(base.data())) {
        std::perror("cannot make a folder for the storage faults");
        std::exit(1);
    }
    const QString folder = QFile::decodeName(base) + QStringLiteral("/disk");
    const QString controlFolder = QFile::decodeName(base) + QStringLiteral("/control");
    if (!QDir().mkpath(folder) || !QDir().mkpath(controlFolder)) {
        std::perror("cannot make a folder for the storage faults");
        std::exit(1);
    }
    QProcessEnvironment environment = applied(folder, controlFolder);
    // Temporary folders made after the rerun, test roots among them, then fall under the faults.
    environment.insert(QStringLiteral("TMPDIR"), folder);
    Preload::reexec(argv, environment, {kFolder, kControl, QStringLiteral("TMPDIR")},
                    "cannot run the test again with the storage faults");
    std::exit(1);
}

QString control() { return qEnvironmentVariable("BRASKVPN_FAULT_CONTROL"); }

void removeTemporaryFolder()
{
    // The temporary folder is the parent of the control folder; with no control variable set,
    // nothing is removed.
    const QString controlFolder = control();
    if (!controlFolder.isEmpty())
        QDir(QFileInfo(controlFolder).path()).removeRecursively();
}

Hold::Hold(const QString& control, Fault fault) : m_path(control + QLatin1Char('/') + controlName(fault))
{
    // A .met file left from an earlier hold would make met() report true before this hold had held
    // anything up.
    QFile::remove(m_path + QStringLiteral(".met"));
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A stall lasts while this lock is held: the shim waits for a shared lock of its own.
    if (m_fd >= 0 && fault == Fault::Stalled)
        ::flock(m_fd, LOCK_EX);
}

bool Hold::met() const { return QFile::exists(m_path + QStringLiteral(".met")); }

void Hold::release()
{
    // An empty path marks a hold already released, so an explicit release and the destructor can
    // both run.
    if (m_path.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::unlink(QFile::encodeName(m_path + QStringLiteral(".met")).constData());
    // Closing the descriptor also drops the exclusive flock that a stall waits on.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace StorageFaults
