#pragma once

#include "services/UpdateChecker.h"
#include "viewmodels/AdMenuViewModel.h"
#include "viewmodels/HomeViewModel.h"
#include "viewmodels/SettingsViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The app scene: holds the four long-lived models of the interface. It stores how to make each one and
// makes it the first time it is asked for, then hands out that same object for the life of the scene.
class BraskVPNApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeViewModel* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(SettingsViewModel* settingsViewModel READ settingsViewModel CONSTANT)
    Q_PROPERTY(AdMenuViewModel* adMenuViewModel READ adMenuViewModel CONSTANT)
    Q_PROPERTY(UpdateChecker* updateChecker READ updateChecker CONSTANT)

public:
    struct Factories {
        std::function<HomeViewModel*()> viewModel;
        std::function<SettingsViewModel*()> settingsViewModel;
        std::function<AdMenuViewModel*()> adMenuViewModel;
        std::function<UpdateChecker*()> updateChecker;
    };

    // With each model's default constructor.
    explicit BraskVPNApp(QObject* parent = nullptr);
    explicit BraskVPNApp(Factories factories, QObject* parent = nullptr);

    HomeViewModel* viewModel();
    SettingsViewModel* settingsViewModel();
    AdMenuViewModel* adMenuViewModel();
    UpdateChecker* updateChecker();

    static Factories defaultFactories();

private:
    template <typename T> T* obtain(T*& slot, const std::function<T*()>& make);
    // Once both exist: the ad flow follows the update gate, which no control can get past.
    void linkUpdateGate();

    Factories m_factories;
    HomeViewModel* m_viewModel = nullptr;
    SettingsViewModel* m_settingsViewModel = nullptr;
    AdMenuViewModel* m_adMenuViewModel = nullptr;
    UpdateChecker* m_updateChecker = nullptr;
    bool m_updateGateLinked = false;
};
