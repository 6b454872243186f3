#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The user's connection-time credit (seconds of VPN use left) and its durable copies: keychain items of
// kService, mirrored in the app group's shared defaults (read when the keychain has no item). Also the
// per-day counter of rewarded ads. Lives on the main thread; reads "now" from platform::Clock.
class TimeManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(double remainingTime READ remainingTime WRITE setRemainingTime NOTIFY remainingTimeChanged)

public:
    // The process-wide instance: created on first use (restores the credit, then saves on every resign
    // active), never released.
    static TimeManager& shared();

    // A fresh instance over the current storage root: credit 0, then loadState(), then
    // observeResignActive(). shared() is one of these; tests build their own.
    explicit TimeManager(QObject* parent = nullptr);

    double remainingTime() const { return m_remainingTime; }
    // Non-finite values are ignored.
    void setRemainingTime(double seconds);

    // Stores the credit and the moment of the save.
    Q_INVOKABLE void save();
    // Earned credit: added, capped at kMaxCredit and saved. Time away that is still owed is charged
    // first, so the save does not forgive it.
    void addEarnedCredit(double seconds);
    // Whether the time since the last save is owed: the app is away (not active) while the tunnel is up,
    // so no countdown spends it. Set by the home view model as it follows focus and VPN status.
    void setChargingTimeAway(bool owed) { m_chargingTimeAway = owed; }
    bool chargingTimeAway() const { return m_chargingTimeAway; }
    // One second of use: the credit drops by 1, never below 0. Does not save.
    Q_INVOKABLE void tick();
    // Replaces the credit with the stored one after a stay in the background, charging the time since
    // the last save when subtractElapsed.
    void syncFromStorage(bool subtractElapsed);
    // The tunnel extension's heartbeat is less than a minute old.
    bool isTunnelActive() const;
    // "yyyy-MM-dd" of now in the local time zone.
    QString todayString() const;
    // Rewarded ads recorded today; starts a new count on a new day.
    qint64 dailyAdCount();

    // The text stored under a key: the keychain item, or the mirror when the keychain has none.
    std::optional<QString> keychainRead(const QString& key) const;
    // Stores a text under a key in the keychain and its mirror.
    void keychainWrite(const QString& key, const QString& value);

    // Text form of a stored double: shortest round-trip decimal, positional, at least one fraction digit.
    static QString doubleText(double value);
    // A stored double read back: the whole text must be a finite number; anything else is nullopt.
    static std::optional<double> parseDouble(const QString& text);

    static inline const QString kService = QStringLiteral("com.veltrano.BraskVPN.time");
    static inline const QString kRemainingTimeKey = QStringLiteral("braskvpn.remaining_time");
    static inline const QString kSavedAtKey = QStringLiteral("braskvpn.saved_at");
    static inline const QString kHasLaunchedKey = QStringLiteral("braskvpn.has_launched");
    static inline const QString kDailyAdDateKey = QStringLiteral("braskvpn.daily_ad_date");
    static inline const QString kDailyAdCountKey = QStringLiteral("braskvpn.daily_ad_count");
    static inline const QString kTunnelHeartbeatKey = QStringLiteral("tunnelActiveTimestamp");
    static inline const QString kVpnWasConnectedKey = QStringLiteral("vpn_was_connected");

    static constexpr double kFirstLaunchGrant = 900.0;
    static constexpr double kMaxCredit = 86400.0;
    static constexpr double kHeartbeatMaxAge = 60.0;

signals:
    void remainingTimeChanged(double remainingTime);

private:
    void loadState();
    // Of the `elapsed` seconds since the save at `savedAt`, those a tunnel ran.
    double tunnelSecondsSince(double savedAt, double elapsed) const;
    void observeResignActive();

    double m_remainingTime = 0.0;
    bool m_chargingTimeAway = false;
};
