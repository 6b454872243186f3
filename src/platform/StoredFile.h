#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Reads the small files the app stores its settings and keychain items in, without ever waiting on the
// window's thread for more than a frame: a FIFO or a device where such a file belongs is refused (never
// opened blocking), and a disk that does not answer in time leaves the window with what was last read
// there (or last written by this process). A file this process has never read is waited for: what it
// holds decides what the app shows and keeps. Other threads wait for the disk as usual.
namespace StoredFile {

struct Contents {
    enum class State { Present, Missing, Refused, Failed };
    State state = State::Missing;
    QByteArray bytes;
    int error = 0; // the system's reason when Failed
    bool present() const { return state == State::Present; }
};

Contents read(const QString& path);
// What this process has just stored at `path` (nullopt: removed it), for reads that cannot wait.
void remember(const QString& path, std::optional<QByteArray> bytes);

} // namespace StoredFile
} // namespace platform
