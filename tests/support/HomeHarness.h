#pragma once

#include "TestRoot.h"
#include "VpnProcesses.h"

#include "platform/Clock.h"
#include "services/SubscriptionService.h"
#include "services/TimeManager.h"
#include "services/VPNManager.h"
#include "viewmodels/HomeViewModel.h"

#include <QSignalSpy>
#include <memory>

class QTimer;

// A home view model with its own storage root, credit store, tunnel controller and relay service, and a
// clock that moves only when told. The clock starts at the real time, because the tunnel extension's
// heartbeat uses the wall clock. The VPN processes of the root are killed when the harness goes.
struct HomeHarness {
    TestRoot root;
    VpnProcessGuard processes{root.path()};
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<TimeManager> time;
    std::unique_ptr<VPNManager> vpn;
    std::unique_ptr<SubscriptionService> subscriptions;
    std::unique_ptr<HomeViewModel> model;

    HomeHarness(const QString& relayHostA, const QString& relayHostB);
    ~HomeHarness();
    HomeHarness(const HomeHarness&) = delete;
    HomeHarness& operator=(const HomeHarness&) = delete;

    // Creates the services and the model the way the app scene does.
    void start();
    // The start-up is over: the tunnel controller has loaded its profile, the statuses published so far
    // are handled and the server list is in. False when that takes too long or the load failed.
    bool ready();

    // The model's running timer of that name ("durationTimer", "countdownTimer", "serverChangeTimer",
    // "pingTimer"), or nullptr when it is not running.
    QTimer* timer(const char* name) const;
    bool durationOrCountdownRunning() const;
    // The saved credit; -1 when none is saved.
    double storedCredit() const;

private:
    std::unique_ptr<QSignalSpy> m_startup;
};
