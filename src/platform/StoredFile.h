#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Reads the small files the app stores its settings and keychain items in, without ever waiting on the
// window's thread for more than a frame: a FIFO or a device where such a file belongs is refused (never
// opened blocking), and a disk that does not answer in time leaves the window with what was last read
// there or last written by this process (Failed with ETIMEDOUT when there is none; the read goes on and
// what it finds is what the next read gets). Other threads wait for the disk as usual.
namespace StoredFile {

struct Contents {
    enum class State { Present, Missing, Refused, Failed };
    State state = State::Missing;
    QByteArray bytes;
    int error = 0; // the system's reason when Failed
    bool present() const { return state == State::Present; }
};

Contents read(const QString& path);

// While one lives, reads on its thread wait for the disk however long it takes: for what the app must
// know before it can go on (the credit at start-up, which it would otherwise write over).
class Patience {
public:
    Patience();
    ~Patience();
    Patience(const Patience&) = delete;
    Patience& operator=(const Patience&) = delete;
};
// What this process has just stored at `path` (nullopt: removed it), for reads that cannot wait.
void remember(const QString& path, std::optional<QByteArray> bytes);

} // namespace StoredFile
} // namespace platform
