/*
 * Makes each interface model lazily through its stored factory. The scene parents the model and
 * keeps C++ ownership. Once both the ad menu model and the update checker exist, they are wired
 * together so the ad flow tracks whether an update is required.
 */
#include "BraskVPNApp.h"

#include <QQmlEngine>

BraskVPNApp::BraskVPNApp(QObject* parent) : BraskVPNApp(defaultFactories(), parent) {}

BraskVPNApp::BraskVPNApp(Factories factories, QObject* parent) : QObject(parent), m_factories(std::move(factories)) {}

BraskVPNApp::Factories BraskVPNApp::defaultFactories()
{
    return {[] { return new HomeViewModel; }, [] { return new SettingsViewModel; }, [] { return new AdMenuViewModel; },
            [] { return new UpdateChecker; }};
}

template <typename T> T* BraskVPNApp::obtain(T*& slot, const std::function<T*()>& make)
{
    // An empty factory leaves the slot null, and the getter then returns null on every call.
    if (!slot && make) {
        slot = make();
        // Parenting makes the scene delete the model when the scene itself is destroyed.
        slot->setParent(this);
        // The scene owns its models; QML only borrows them.
        QQmlEngine::setObjectOwnership(slot, QQmlEngine::CppOwnership);
    }
    return slot;
}

HomeViewModel* BraskVPNApp::viewModel()
{
    return obtain(m_viewModel, m_factories.viewModel);
}
SettingsViewModel* BraskVPNApp::settingsViewModel()
{
    return obtain(m_settingsViewModel, m_factories.settingsViewModel);
}
AdMenuViewModel* BraskVPNApp::adMenuViewModel()
{
    obtain(m_adMenuViewModel, m_factories.adMenuViewModel);
    // Whichever of the two models is asked for second makes the link.
    linkUpdateGate();
    return m_adMenuViewModel;
}
UpdateChecker* BraskVPNApp::updateChecker()
{
    obtain(m_updateChecker, m_factories.updateChecker);
    linkUpdateGate();
    return m_updateChecker;
}

void BraskVPNApp::linkUpdateGate()
{
    if (m_updateGateLinked || !m_adMenuViewModel || !m_updateChecker)
        return;
    m_updateGateLinked = true;
    AdMenuViewModel* ads = m_adMenuViewModel;
    UpdateChecker* checker = m_updateChecker;
    // Using ads as the connection context drops the connection when the ad model is destroyed.
    const auto follow = [ads, checker] { ads->setUpdateGateShown(checker->updateRequired()); };
    connect(checker, &UpdateChecker::updateRequiredChanged, ads, follow);
    // Applies the current state at once instead of waiting for the first change.
    follow();
}
