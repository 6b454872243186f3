#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What became of one write of a settings file or a keychain item.
struct StorageOutcome {
    enum class Kind {
        Written,
        Refused, // cannot change by waiting: no permission, a folder or a FIFO where the file belongs, a moved root
        Later,   // can: a full disk, a lock another process holds, an I/O error
    };
    Kind kind = Kind::Written;
    QString reason; // one line for people: the file and the system's reason; empty once it has been said

    static StorageOutcome written() { return {}; }
    static StorageOutcome refused(QString reason) { return {Kind::Refused, std::move(reason)}; }
    static StorageOutcome later(QString reason) { return {Kind::Later, std::move(reason)}; }
    // A step that failed with the system error `code`, sorted into Refused or Later.
    static StorageOutcome failed(int code, QString reason);
    // writeFileAtomically() of `bytes` to `path`, as an outcome.
    static StorageOutcome replaceFile(const QString& path, const QByteArray& bytes);
};

} // namespace platform
