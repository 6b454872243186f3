/*
 * Builds and tears down the harness's services. The constructor writes the deployment, resets the
 * VPN system and installs the manual clock. start() creates the services so that each exists
 * before the ones that take it, and ready() waits for start-up to finish. The spy on
 * startupFinished is created in start(), right after the tunnel controller, so a signal emitted
 * before ready() is called is still counted.
 */
#include "HomeHarness.h"

#include "platform/Deployment.h"
#include "platform/Feedback.h"
#include "platform/vpn/VPNSystem.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest>

namespace {
constexpr int kStartupTimeoutMs = 15000;
}

HomeHarness::HomeHarness(const QString& relayHostA, const QString& relayHostB)
    : clock(std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc())) {
    root.writeDeployment(relayHostA, relayHostB);
    platform::vpn::VPNSystem::instance().resetForTesting();
    platform::Clock::install(clock);
    platform::FeedbackSink::clear();
}

// Members are released in the reverse of their creation order, so the model goes before the
// services it holds references to, and the clock is uninstalled last.
HomeHarness::~HomeHarness() {
    model.reset();
    m_startup.reset();
    vpn.reset();
    subscriptions.reset();
    time.reset();
    platform::Clock::install(nullptr);
}

void HomeHarness::start() {
    time = std::make_unique<TimeManager>();
    vpn = std::make_unique<VPNManager>();
    m_startup = std::make_unique<QSignalSpy>(vpn.get(), &VPNManager::startupFinished);
    subscriptions = std::make_unique<SubscriptionService>(platform::Deployment::load());
    model = std::make_unique<HomeViewModel>(*vpn, *time, *subscriptions);
}

bool HomeHarness::ready() {
    if (m_startup->isEmpty() && !m_startup->wait(kStartupTimeoutMs))
        return false;
    // Waits until the model lists three servers.
    if (!QTest::qWaitFor([this] { return model->servers().size() == 3; }, kStartupTimeoutMs))
        return false;
    QCoreApplication::processEvents(); // the status deliveries queued by the start-up
    return !vpn->hasLastErrorMessage();
}

QTimer* HomeHarness::timer(const char* name) const {
    return model->findChild<QTimer*>(QLatin1String(name));
}

bool HomeHarness::durationOrCountdownRunning() const {
    return timer("durationTimer") || timer("countdownTimer");
}

double HomeHarness::storedCredit() const {
    const auto text = time->keychainRead(TimeManager::kRemainingTimeKey);
    // A saved value that does not parse also yields -1, the same as when nothing is saved.
    return text ? TimeManager::parseDouble(*text).value_or(-1) : -1;
}
