#pragma once

#include <QProcessEnvironment>
#include <QString>

// A full or stalled disk under one folder, made by a library preloaded into a test's processes
// (tests/storagefaults): its faults hold while their control files exist.
namespace StorageFaults {

enum class Fault {
    Full,     // writes fail with ENOSPC
    Unsynced, // writes go through, fsync fails with ENOSPC
    Stalled,  // open, unlink and rename wait until the fault is released
};

// `environment` with the faults preloaded: they apply under `folder` as the files in `control` say.
QProcessEnvironment applied(const QString& folder, const QString& control,
                            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// Runs this test program again with the faults preloaded over a temporary folder of its own, which is
// its TMPDIR from then on (so the test roots it makes are under it); returns only once they apply.
void reexecOverTemporaryFolder(char** argv);
// The control folder of this process's faults, and the removal of its temporary folder at its end.
QString control();
void removeTemporaryFolder();

// Holds one fault while it lives, or until released.
class Hold {
public:
    Hold(const QString& control, Fault fault);
    ~Hold() { release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void release();
    // Whether the fault has held up a call of a process since it began.
    bool met() const;

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace StorageFaults
