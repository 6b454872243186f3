#pragma once

#include <QObject>

class QTimer;

namespace platform {

// Tells once a root folder this process holds (DataRootGuard) is gone: its path no longer names the
// folder it held, because it was moved or deleted. A helper process (the VPN service, the tunnel) then
// ends, so nothing outlives the root it was started for.
class RootWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 1000;

    explicit RootWatch(QObject* parent = nullptr);

    // Looks now; false (and lost() once) when a held root is gone.
    bool check();

signals:
    void lost();

private:
    QTimer* m_timer = nullptr;
};

} // namespace platform
