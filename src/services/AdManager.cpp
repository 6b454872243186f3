#include "services/AdManager.h"

#include "platform/Clock.h"
#include "platform/ads/AdSdk.h"

#include <QCoreApplication>
#include <coroutine>

using platform::ads::AdSdk;
using platform::ads::kAdKindRewardedVideo;

AdManager& AdManager::shared()
{
    static AdManager* manager = new AdManager;
    return *manager;
}

AdManager::AdManager(QObject* parent) : QObject(parent)
{
    AdSdk::setRewardedVideoDelegate(this);
}

AdManager::~AdManager()
{
    if (AdSdk::rewardedVideoDelegate() == this)
        AdSdk::setRewardedVideoDelegate(nullptr);
    // A show still waiting is answered, so its caller does not hang; it resumes on its own turn of the
    // loop, after this object is gone.
    if (auto callback = std::exchange(rewardCallback, nullptr))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [callback] { callback(false); }, Qt::QueuedConnection);
}

QCoro::Task<bool> AdManager::waitUntilReady()
{
    if (AdSdk::isLoaded(kAdKindRewardedVideo))
        co_return true;
    AdSdk::cache(kAdKindRewardedVideo);
    const QDateTime start = platform::Clock::current().now();
    while (true) {
        if (start.msecsTo(platform::Clock::current().now()) >= kReadyTimeout.count())
            co_return AdSdk::isLoaded(kAdKindRewardedVideo);
        if (AdSdk::isLoaded(kAdKindRewardedVideo))
            co_return true;
        co_await platform::Clock::current().sleep(kPollInterval);
    }
}

// Suspends showAd() until the SDK's answer arrives: installs the result function, then sends the show
// request, so an answer can never come before someone listens.
class AdManager::ResultAwaiter {
public:
    ResultAwaiter(AdManager* manager, platform::ads::AdPresenter* presenter)
        : m_manager(manager), m_presenter(presenter)
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        if (auto previous = std::exchange(m_manager->rewardCallback, nullptr)) {
            // Never drop a waiting caller: it learns that its show is over, on its own turn of the loop.
            QMetaObject::invokeMethod(m_manager, [previous] { previous(false); }, Qt::QueuedConnection);
        }
        m_manager->rewardCallback = [this, handle](bool result) {
            m_result = result;
            handle.resume();
        };
        AdSdk::show(kAdKindRewardedVideo, m_presenter);
    }
    bool await_resume() const noexcept { return m_result; }

private:
    AdManager* m_manager;
    platform::ads::AdPresenter* m_presenter;
    bool m_result = false;
};

QCoro::Task<bool> AdManager::showAd()
{
    if (!AdSdk::isLoaded(kAdKindRewardedVideo))
        co_return false;
    platform::ads::AdPresenter* presenter = platform::ads::KeyWindow::rootPresenter();
    if (!presenter)
        co_return false;
    didEarnReward = false;
    co_return co_await ResultAwaiter(this, presenter);
}

void AdManager::deliver(bool result)
{
    if (auto callback = std::exchange(rewardCallback, nullptr))
        callback(result);
}

void AdManager::rewardedVideoDidFinish(double, const QString&)
{
    QMetaObject::invokeMethod(this, [this] { didEarnReward = true; }, Qt::QueuedConnection);
}

void AdManager::rewardedVideoWillDismiss(bool)
{
    QMetaObject::invokeMethod(this, [this] { deliver(didEarnReward); }, Qt::QueuedConnection);
}

void AdManager::rewardedVideoDidFailToPresent(const QString&)
{
    QMetaObject::invokeMethod(this, [this] { deliver(false); }, Qt::QueuedConnection);
}
