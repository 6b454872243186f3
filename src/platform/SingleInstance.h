#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QTimer;

namespace platform {

class LocalSocketServer;
class ProcessLock;

// One app per data root. A launch first asks the app of its data root, on a socket named after that
// root, to show its window, and steps aside before it makes any model when one answers: two apps would
// each count the credit down and write it. Otherwise it takes app.lock in the data root (owner-only, its
// owner checked), which the first launch holds for its whole life, and listens itself.
//
// The app is also reachable by a name in the kernel's abstract socket namespace (the beacon): no file
// stands for it, so whatever is deleted inside the root, a launch that finds no socket file asks there
// before it takes the lock, and never wins against a live app whose lock file and socket were deleted.
// Asked either way, or every two seconds, the app puts back its lock file and socket.
//
// The lock guards the folder the root's path named at launch. Once that path names another folder or
// none (the root was renamed or deleted), a later launch may lock a new folder there: this app then
// writes nothing more under the path (DataRootGuard), tells a launch that asks that it no longer holds
// the root, and reports rootLost() so it can quit.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        Primary,    // this process holds the root; it goes on starting
        HandedOver, // another process holds the root and has been asked to show its window
        Failed,     // neither: the root cannot be locked, or the holder does not answer
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the root or hands over to its holder, waiting at most `timeoutMs` for the holder's answer.
    Role claim(int timeoutMs, QString* error);
    // Whether the root's path still names the folder this process locked, and no other process holds the
    // lock file now at its path (one deleted or replaced is locked again, and a socket deleted is made
    // again); reports rootLost() once when that no longer holds. Also checked every two seconds and
    // whenever a launch asks.
    bool checkRoot();

    static QString lockPath();
    // Named after the data root's folder (Paths::dataRootKey): every path to it gives one name, and roots
    // that share a runtime folder never reach each other's app.
    static QString socketName();
    static QString socketPath();

signals:
    // A later launch asked for this process's window.
    void raiseRequested();
    // The data root's path no longer names the folder this process locked.
    void rootLost();

private:
    bool holdsLockFile();
    bool listen(QString* error);
    bool listenOnSocketFile(QString* error);
    void listenAgainIfGone();
    void onNewConnection(QLocalServer* server);

    std::unique_ptr<ProcessLock> m_lock;
    std::unique_ptr<ProcessLock> m_retaken; // app.lock taken again after it was deleted or replaced
    QString m_key;                          // the data root folder's (Paths::dataRootKey), taken at launch
    LocalSocketServer* m_server = nullptr;
    QLocalServer* m_beacon = nullptr;
    QTimer* m_rootTimer = nullptr;
    bool m_rootLost = false;
};

} // namespace platform
