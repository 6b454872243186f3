#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class LocalSocketServer;
class ProcessLock;

// One app per data root. The first launch holds a lock on the root's own folder (and app.lock in the
// runtime root, which names its pid) and listens on a local socket in the runtime root; a later launch on
// the same root finds the root held, asks the holder to show its window and steps aside before it makes
// any model: two apps would each count the credit down and write it. Nothing deleted, replaced or renamed
// inside the root lets a launch in while the holder lives; one that cannot reach the holder says so.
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

    static QString lockPath();
    static QString socketPath();

signals:
    // A later launch asked for this process's window.
    void raiseRequested();

private:
    bool listen(QString* error);
    void onNewConnection();

    std::unique_ptr<ProcessLock> m_rootLock;
    std::unique_ptr<ProcessLock> m_lock;
    LocalSocketServer* m_server = nullptr;
};

} // namespace platform
