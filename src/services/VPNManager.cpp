#include "services/VPNManager.h"

#include "platform/AppGroupContainer.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DefaultsWriter.h"
#include "platform/JsonSerialization.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/VPNConnection.h"
#include "platform/vpn/VPNSystem.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QTimer>
#include <coroutine>

using platform::PlatformError;
using platform::vpn::OnDemandRule;
using platform::vpn::TunnelProviderManager;
using platform::vpn::TunnelProviderProtocol;
using ManagerPtr = std::shared_ptr<TunnelProviderManager>;

namespace {

const QString kProfileName = QStringLiteral("BraskVPN");
const QString kConfigFilename = QStringLiteral("config.json");
constexpr qint64 kRapidDropWindowMs = 30000;
constexpr qint64 kRapidDropLimit = 3;

// Turns a completion-handler call into an awaitable one. The platform runs every handler exactly once
// and never before the call returns; the guard still makes a second run harmless.
template <typename Result> class Completion {
public:
    using Starter = std::function<void(std::function<void(Result)>)>;
    explicit Completion(Starter start) : m_start(std::move(start)), m_state(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_state->handle = handle;
        m_start([state = m_state](Result result) {
            if (state->result)
                return;
            state->result = std::move(result);
            state->handle.resume();
        });
    }
    Result await_resume() { return std::move(*m_state->result); }

private:
    struct State {
        std::coroutine_handle<> handle;
        std::optional<Result> result;
    };
    Starter m_start;
    std::shared_ptr<State> m_state;
};

using ErrorResult = std::optional<PlatformError>;

void throwIfError(const ErrorResult& error) {
    if (error)
        throw *error;
}

bool isDown(platform::vpn::VPNStatus status) {
    return status == platform::vpn::VPNStatus::Disconnected || status == platform::vpn::VPNStatus::Invalid;
}

} // namespace

// One load-or-create of the profile and the callers waiting for its outcome.
struct VPNManager::ProfileLoad {
    ProfileLookup lookup;
    ErrorResult error;
    QList<std::function<void(bool)>> waiters;
};

VPNManager& VPNManager::shared() {
    static VPNManager* instance = new VPNManager;
    return *instance;
}

VPNManager::VPNManager(QObject* parent) : QObject(parent) {
    // The start-up task runs right after creation, on the event loop, and not at all once this is gone.
    QTimer::singleShot(0, this, [this] { startUp(); });
}

VPNManager::~VPNManager() = default;

QCoro::Task<> VPNManager::startUp() {
    QPointer<VPNManager> self(this);
    std::optional<QString> failure;
    ManagerPtr manager;
    try {
        // Extra profiles of this app are left alone here: the next connect removes them.
        const ProfileLookup lookup = co_await loadOrCreateManagerOnce();
        manager = lookup.manager;
    } catch (const PlatformError& error) {
        failure = error.localizedDescription;
    }
    if (!self)
        co_return;
    if (failure) {
        setLastErrorMessage(QStringLiteral("Failed to initialize VPN: ") + *failure);
    } else {
        m_manager = manager;
        setStatus(manager->connection().status());
        observeStatus();
    }
    emit startupFinished();
}

// Named awaiters, no temporaries in the co_await expressions: g++ 12 mishandles those.
QCoro::Task<QList<ManagerPtr>> VPNManager::loadAllManagers() {
    using Result = std::pair<QList<ManagerPtr>, ErrorResult>;
    Completion<Result> call([](std::function<void(Result)> done) {
        TunnelProviderManager::loadAllFromPreferences([done](QList<ManagerPtr> managers, ErrorResult error) {
            done({std::move(managers), std::move(error)});
        });
    });
    Result result = co_await call;
    throwIfError(result.second);
    co_return result.first;
}

QCoro::Task<> VPNManager::saveToPreferences(ManagerPtr manager) {
    Completion<ErrorResult> call(
        [manager](std::function<void(ErrorResult)> done) { manager->saveToPreferences(done); });
    const ErrorResult error = co_await call;
    throwIfError(error);
}

QCoro::Task<> VPNManager::loadFromPreferences(ManagerPtr manager) {
    Completion<ErrorResult> call(
        [manager](std::function<void(ErrorResult)> done) { manager->loadFromPreferences(done); });
    const ErrorResult error = co_await call;
    throwIfError(error);
}

QCoro::Task<> VPNManager::startVPNTunnel(ManagerPtr manager) {
    Completion<ErrorResult> call(
        [manager](std::function<void(ErrorResult)> done) { manager->connection().startVPNTunnel(done); });
    const ErrorResult error = co_await call;
    throwIfError(error);
}

QCoro::Task<> VPNManager::removeFromPreferences(ManagerPtr manager) {
    Completion<ErrorResult> call(
        [manager](std::function<void(ErrorResult)> done) { manager->removeFromPreferences(done); });
    const ErrorResult error = co_await call;
    throwIfError(error);
}

QCoro::Task<VPNManager::ProfileLookup> VPNManager::loadOrCreateManager() {
    // Touches no member: `this` may be gone when an await returns.
    const QList<ManagerPtr> managers = co_await loadAllManagers();
    ProfileLookup found;
    for (const ManagerPtr& manager : managers) {
        const auto protocol =
            std::dynamic_pointer_cast<TunnelProviderProtocol>(manager->protocolConfiguration());
        if (!protocol || protocol->providerBundleIdentifier != platform::kTunnelBundleId)
            continue;
        // Found again by its bundle identifier alone, and left as it is.
        if (!found.manager)
            found.manager = manager;
        else
            found.duplicates.append(manager);
    }
    if (found.manager)
        co_return found;
    auto protocol = std::make_shared<TunnelProviderProtocol>();
    protocol->serverAddress = kProfileName;
    protocol->providerBundleIdentifier = platform::kTunnelBundleId;
    protocol->providerConfiguration = providerConfiguration();
    ManagerPtr manager = TunnelProviderManager::create();
    manager->setProtocolConfiguration(protocol);
    manager->setLocalizedDescription(kProfileName);
    manager->setEnabled(true);
    // The first save of a new profile is where the user is asked to allow it.
    co_await saveToPreferences(manager);
    co_await loadFromPreferences(manager);
    found.manager = manager;
    co_return found;
}

QCoro::Task<VPNManager::ProfileLookup> VPNManager::loadOrCreateManagerOnce() {
    std::shared_ptr<ProfileLoad> load = m_profileLoad;
    if (load) {
        // The start-up task and an early connect, or two connects before the profile exists: the later
        // caller takes the profile the earlier one is loading or creating.
        Completion<bool> finished(
            [load](std::function<void(bool)> resume) { load->waiters.append(std::move(resume)); });
        co_await finished;
    } else {
        load = std::make_shared<ProfileLoad>();
        m_profileLoad = load;
        QPointer<VPNManager> self(this);
        try {
            load->lookup = co_await loadOrCreateManager();
        } catch (const PlatformError& error) {
            load->error = error;
        }
        if (self && self->m_profileLoad == load)
            self->m_profileLoad.reset();
        // Resumed from the event loop, after this caller has gone on.
        for (const std::function<void(bool)>& resume : std::exchange(load->waiters, {}))
            QTimer::singleShot(0, [resume] { resume(true); });
    }
    throwIfError(load->error);
    // A copy: QCoro moves from a non-const lvalue given to co_return, and the waiters read it after us.
    co_return ProfileLookup(load->lookup);
}

QCoro::Task<> VPNManager::removeDuplicates(QList<ManagerPtr> duplicates) {
    // Touches no member: `this` may be gone when an await returns.
    for (const ManagerPtr& duplicate : duplicates) {
        co_await removeFromPreferences(duplicate);
        const QString identifier = duplicate->identifier();
        if (isDown(duplicate->connection().status()))
            continue;
        // The service has been told to stop its tunnel; the next tunnel starts only once it is gone.
        Completion<bool> stopped([identifier](std::function<void(bool)> resume) {
            auto& system = platform::vpn::VPNSystem::instance();
            auto link = std::make_shared<QMetaObject::Connection>();
            const auto onChange = [identifier, resume, link](const QString& changed) {
                if (changed != identifier ||
                    !isDown(platform::vpn::VPNSystem::instance().connection(changed).status()))
                    return;
                QObject::disconnect(*link);
                resume(true);
            };
            *link = QObject::connect(&system, &platform::vpn::VPNSystem::statusDidChange, &system, onChange);
        });
        co_await stopped;
    }
}

QVariantMap VPNManager::providerConfiguration() {
    return {{QStringLiteral("appGroup"), platform::kAppGroup},
            {QStringLiteral("configFilename"), kConfigFilename}};
}

QJsonObject VPNManager::buildTunnelConfig(const ServerModel& server) {
    // One connection, always: the per-server counts reach the tunnel through servers.json only.
    QJsonObject config{
        {QStringLiteral("relay_address"), server.relayAddress()},
        {QStringLiteral("psk"), server.psk()},
        {QStringLiteral("sni"), server.sni()},
        {QStringLiteral("num_connections"), 1},
        {QStringLiteral("min_live_connections"), 1},
        {QStringLiteral("tun_mtu"), server.tunMTU().value_or(1400)},
    };
    if (server.dns())
        config.insert(QStringLiteral("dns"), *server.dns());
    if (server.serverFingerprint() && !server.serverFingerprint()->isEmpty())
        config.insert(QStringLiteral("server_fingerprint"), *server.serverFingerprint());
    if (server.registrationPSK() && !server.registrationPSK()->isEmpty())
        config.insert(QStringLiteral("registration_psk"), *server.registrationPSK());
    return config;
}

QFuture<bool> VPNManager::writeConfig(const ServerModel& server) {
    const QByteArray bytes = platform::JsonSerialization::sortedCompact(buildTunnelConfig(server));
    const std::optional<QString> container = platform::AppGroupContainer::url(platform::kAppGroup);
    if (!container)
        throw PlatformError(QStringLiteral("VPNManager"), 3,
                            QStringLiteral("Cannot access shared container"));
    // Atomic and owner-only: the extension never reads half a file, and the keys stay private. Written
    // by the writer thread, so a hung disk holds a connect but never the window; a disk that cannot
    // take it fails the connect rather than leave it waiting.
    const QString path = *container + QLatin1Char('/') + kConfigFilename;
    QFuture<bool> written = platform::DefaultsWriter::enqueue(
        {path}, std::function<bool()>([path, bytes] { return platform::writeFileAtomically(path, bytes); }));
    if (auto defaults = platform::UserDefaults::suite(platform::kAppGroup)) {
        defaults->setValueLater(QStringLiteral("selectedServerName"), server.name());
        defaults->synchronize();
    }
    return written;
}

QCoro::Task<> VPNManager::connect(ServerModel server) {
    QPointer<VPNManager> self(this);
    setLastErrorMessage(std::nullopt);
    m_userInitiatedDisconnect = false;
    std::optional<QString> failure;
    try {
        // The configuration goes first: on failure the profile has not been touched.
        QFuture<bool> config = writeConfig(server);
        co_await config;
        if (!self)
            co_return;
        if (!config.result())
            throw PlatformError(QStringLiteral("FileSystem"), 4,
                                QStringLiteral("Cannot write %1").arg(kConfigFilename));
        const ProfileLookup lookup = co_await loadOrCreateManagerOnce();
        // More than one profile of this app means more than one tunnel, of which the power button reaches
        // only the first: the others go, tunnels and all.
        co_await removeDuplicates(lookup.duplicates);
        if (!self)
            co_return;
        ManagerPtr manager = lookup.manager;
        m_manager = manager;
        setStatus(manager->connection().status());
        // A start-up load that failed left no status observation; without one this connect would never
        // see its own progress.
        if (!m_statusObserver)
            observeStatus();

        auto protocol = std::dynamic_pointer_cast<TunnelProviderProtocol>(manager->protocolConfiguration());
        if (!protocol)
            protocol = std::make_shared<TunnelProviderProtocol>();
        protocol->serverAddress = kProfileName;
        protocol->providerBundleIdentifier = platform::kTunnelBundleId;
        protocol->providerConfiguration = providerConfiguration();
        manager->setProtocolConfiguration(protocol);
        manager->setLocalizedDescription(kProfileName);
        manager->setEnabled(true);
        manager->setOnDemandRules({OnDemandRule::connect(platform::vpn::InterfaceTypeMatch::Any)});
        manager->setOnDemandEnabled(true);

        co_await saveToPreferences(manager);
        co_await loadFromPreferences(manager);
        co_await startVPNTunnel(manager);
    } catch (const PlatformError& error) {
        failure = error.localizedDescription;
    }
    if (self && failure)
        setLastErrorMessage(QStringLiteral("Connect failed: ") + *failure);
}

void VPNManager::disconnect() {
    setLastErrorMessage(std::nullopt);
    m_userInitiatedDisconnect = true;
    if (!m_manager)
        return;
    m_manager->setOnDemandEnabled(false);
    QPointer<VPNManager> self(this);
    // The stop waits for the save, so the service cannot restart the tunnel on demand in between. It is
    // asked for whatever the save's outcome.
    m_manager->saveToPreferences([self](ErrorResult) {
        if (self && self->m_manager)
            self->m_manager->connection().stopVPNTunnel();
    });
}

void VPNManager::observeStatus() {
    if (m_statusObserver)
        QObject::disconnect(m_statusObserver);
    // Handled at delivery: the status read is the one this notification announced, so a drop followed
    // at once by an on-demand restart is still seen as a drop.
    m_statusObserver =
        QObject::connect(&platform::vpn::VPNSystem::instance(), &platform::vpn::VPNSystem::statusDidChange,
                         this, [this](const QString&) { handleStatusChange(); });
}

void VPNManager::turnOnDemandOffIfOn() {
    if (!m_manager || !m_manager->isOnDemandEnabled())
        return;
    m_manager->setOnDemandEnabled(false);
    m_manager->saveToPreferences([](ErrorResult) {});
}

void VPNManager::handleStatusChange() {
    const VPNStatus s = m_manager ? m_manager->connection().status() : VPNStatus::Invalid;
    setStatus(s);
    switch (s) {
    case VPNStatus::Invalid:
    case VPNStatus::Disconnected: {
        if (m_userInitiatedDisconnect) {
            // Asked for: neither counts as a drop nor ends a run of drops.
            turnOnDemandOffIfOn();
            m_userInitiatedDisconnect = false;
            return;
        }
        const QDateTime now = platform::Clock::current().now();
        if (m_lastDisconnectTime && m_lastDisconnectTime->msecsTo(now) < kRapidDropWindowMs)
            ++m_consecutiveFailures;
        else
            m_consecutiveFailures = 1;
        m_lastDisconnectTime = now;
        if (m_consecutiveFailures >= kRapidDropLimit) {
            platform::SystemLog::write(
                QStringLiteral("BraskVPN: Rapid reconnect loop detected, disabling On-Demand"));
            m_consecutiveFailures = 0;
            turnOnDemandOffIfOn();
            setLastErrorMessage(QStringLiteral("Connection failed. Please try again."));
        }
        return;
    }
    case VPNStatus::Connected:
        m_userInitiatedDisconnect = false;
        m_consecutiveFailures = 0;
        m_lastDisconnectTime.reset();
        return;
    case VPNStatus::Reasserting:
        m_userInitiatedDisconnect = false;
        return;
    case VPNStatus::Connecting:
    case VPNStatus::Disconnecting:
        return;
    }
}

void VPNManager::setStatus(VPNStatus status) {
    m_status = status;
    emit statusChanged(status);
}

void VPNManager::setLastErrorMessage(std::optional<QString> message) {
    m_lastErrorMessage = std::move(message);
    emit lastErrorMessageChanged();
}
