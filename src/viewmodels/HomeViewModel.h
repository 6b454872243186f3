#pragma once

#include "models/ServerModel.h"
#include "platform/vpn/VPNStatus.h"
#include "viewmodels/ServerListModel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <utility>

class QTimer;
class SubscriptionService;
class TimeManager;
class VPNManager;

// The model behind the home screen: the server list with its latencies, the selection, the connection
// state shown to the user, the connection timers and the reaction to the app leaving and entering the
// foreground. Everything runs on the GUI thread; timer firings only queue their work.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // ServerModel values (gadgets): the Auto entry first, then the built-in servers.
    Q_PROPERTY(QVariantList servers READ serversVariant NOTIFY serversChanged)
    // The same list as rows that stay in place while their latencies change; what the screens show.
    Q_PROPERTY(ServerListModel* serverListModel READ serverListModel CONSTANT)
    // A ServerModel, or null when nothing is selected. Assign an entry of `servers` to select it.
    Q_PROPERTY(QVariant selectedServer READ selectedServerVariant WRITE setSelectedServerVariant NOTIFY
                   selectedServerChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    Q_PROPERTY(double connectionDuration READ connectionDuration NOTIFY connectionDurationChanged)
    Q_PROPERTY(QString formattedDuration READ formattedDuration NOTIFY connectionDurationChanged)
    // Empty when there is no message.
    Q_PROPERTY(QString serverErrorMessage READ serverErrorMessageText NOTIFY serverErrorMessageChanged)
    Q_PROPERTY(QString vpnErrorMessage READ vpnErrorMessageText NOTIFY vpnErrorMessageChanged)
    // The connection-time credit in seconds, forwarded from the credit store.
    Q_PROPERTY(double remainingTime READ remainingTime NOTIFY remainingTimeChanged)

public:
    // Uses the process-wide tunnel controller, credit store and relay service.
    explicit HomeViewModel(QObject* parent = nullptr);
    HomeViewModel(VPNManager& vpnManager, TimeManager& timeManager, SubscriptionService& subscriptions,
                  QObject* parent = nullptr);
    ~HomeViewModel() override;

    const QList<ServerModel>& servers() const { return m_servers; }
    ServerListModel* serverListModel() const { return m_serverListModel; }
    const std::optional<ServerModel>& selectedServer() const { return m_selectedServer; }
    // Selection changes nothing else: no reconnect, no probe.
    void setSelectedServer(std::optional<ServerModel> server);
    // Selects a copy of entry `index` of `servers`; an index out of range changes nothing.
    Q_INVOKABLE void selectServer(int index);

    bool isConnected() const { return m_isConnected; }
    bool isConnecting() const { return m_isConnecting; }
    double connectionDuration() const { return m_connectionDuration; }
    QString formattedDuration() const { return formatDuration(m_connectionDuration); }
    const std::optional<QString>& serverErrorMessage() const { return m_serverErrorMessage; }
    const std::optional<QString>& vpnErrorMessage() const { return m_vpnErrorMessage; }
    double remainingTime() const;
    const std::optional<QDateTime>& connectionStartDate() const { return m_connectionStartDate; }

    // The power action: disconnects when connected, otherwise starts a connect.
    Q_INVOKABLE void toggleConnection();
    // Connects to the server selected when it starts, resolving the Auto entry and the relay first. Returns
    // once the tunnel start is under way; the outcome shows in the status and in `vpnErrorMessage`.
    QCoro::Task<> connect();

    // Loads the server list (done once by the constructor's start-up task).
    QCoro::Task<> fetchServers();
    // (Re)starts the five-second latency probe and runs a first pass at once.
    void startPingTimer();
    // One probe pass over `servers`, one server after another.
    QCoro::Task<> pingAllServers();

    // The reaction to one VPN status, as delivered by the tunnel controller.
    void handleVPNStatus(platform::vpn::VPNStatus status);
    // The app leaving and entering the foreground.
    void appWillResignActive();
    void appDidBecomeActive();

    // "HH:MM:SS" of whole seconds; hours have no upper limit.
    static QString formatDuration(double seconds);
    // Host and port of a relay address as the latency probe reads it, or nullopt when it is not probed.
    static std::optional<std::pair<QString, quint16>> probeTarget(const QString& relayAddress);

signals:
    void serversChanged();
    void selectedServerChanged();
    void isConnectedChanged();
    void isConnectingChanged();
    void connectionDurationChanged();
    void serverErrorMessageChanged();
    void vpnErrorMessageChanged();
    void remainingTimeChanged();

private:
    QVariantList serversVariant() const;
    QVariant selectedServerVariant() const;
    void setSelectedServerVariant(const QVariant& value);
    QString serverErrorMessageText() const { return m_serverErrorMessage.value_or(QString()); }
    QString vpnErrorMessageText() const { return m_vpnErrorMessage.value_or(QString()); }

    QCoro::Task<> startUp();
    void bindVPNManager();
    void observeAppLifecycle();

    void setConnectionFlags(bool connected, bool connecting);
    void setConnectionDuration(double value);
    void setServerPing(int index, int ping);

    void startDurationTimer();
    void stopDurationTimer();
    void resumeDurationTimer();
    // A new duration timer of a new generation; the start date is left alone.
    void restartDurationTicks();
    void durationTick(qint64 generation);
    void startCountdown();
    void stopCountdown();
    void countdownTick(qint64 generation);
    void startServerChangeMonitor();
    void stopServerChangeMonitor();
    void serverChangeTick();
    void restoreConnectionStartDate();
    void storeConnectionStartDate();
    void runOutOfCredit();
    void chargeCredit(double seconds);
    void armCreditDeadline();
    void creditDeadlineReached();

    // A repeating timer owned by this object whose firings queue `work` on the GUI thread.
    QTimer* makeRepeatingTimer(const QString& name, int intervalMs, std::function<void()> work);
    static void invalidate(QTimer*& timer);

    QList<ServerModel> m_servers;
    ServerListModel* m_serverListModel;
    std::optional<ServerModel> m_selectedServer;
    bool m_isConnected = false;
    bool m_isConnecting = false;
    double m_connectionDuration = 0;
    std::optional<QString> m_serverErrorMessage;
    std::optional<QString> m_vpnErrorMessage;
    QTimer* m_timer = nullptr;
    QTimer* m_countdownTimer = nullptr;
    QTimer* m_pingTimer = nullptr;
    QTimer* m_serverChangeTimer = nullptr;
    QTimer* m_creditDeadlineTimer = nullptr;
    std::optional<QDateTime> m_connectionStartDate;
    VPNManager& m_vpnManager;
    TimeManager& m_timeManager;
    SubscriptionService& m_subscriptions;
    double m_lastKnownServerChangeTimestamp = 0;
    qint64 m_countdownGeneration = 0;
    qint64 m_durationGeneration = 0;

    // Credit accounting across focus changes: the countdown spends whole seconds, so the moment up to
    // which the running countdown has charged is kept, and the part of a second since then is charged
    // when the app resigns active. While resigned with the tunnel up, the time away is still owed (the
    // credit store keeps that, so an earned reward charges it too); it is charged on return, or when the
    // tunnel goes down before that.
    std::optional<QDateTime> m_countdownChargedUntil;
    // An unfocused desktop window may stay unfocused for hours while the tunnel runs: the countdown
    // pauses, but a one-shot timer still ends the connection when the saved credit would be spent.

};
