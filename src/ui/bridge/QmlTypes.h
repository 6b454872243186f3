#pragma once

// The core library's QML-facing types, registered in this module. The core stays free of Qt Quick; the
// view models and services only carry their QML macros.
#include "platform/ads/AdOverlayPresenter.h"
#include "services/UpdateChecker.h"
#include "services/UrlOpener.h"
#include "viewmodels/AdMenuViewModel.h"
#include "viewmodels/HomeViewModel.h"
#include "viewmodels/ServerListModel.h"
#include "viewmodels/SettingsViewModel.h"

#include <QtQml/qqml.h>

struct HomeViewModelForeign {
    Q_GADGET
    QML_FOREIGN(HomeViewModel)
    QML_NAMED_ELEMENT(HomeViewModel)
};

struct SettingsViewModelForeign {
    Q_GADGET
    QML_FOREIGN(SettingsViewModel)
    QML_NAMED_ELEMENT(SettingsViewModel)
};

struct AdMenuViewModelForeign {
    Q_GADGET
    QML_FOREIGN(AdMenuViewModel)
    QML_NAMED_ELEMENT(AdMenuViewModel)
};

struct UpdateCheckerForeign {
    Q_GADGET
    QML_FOREIGN(UpdateChecker)
    QML_NAMED_ELEMENT(UpdateChecker)
};

struct UrlOpenerForeign {
    Q_GADGET
    QML_FOREIGN(UrlOpener)
    QML_NAMED_ELEMENT(UrlOpener)
    QML_SINGLETON
};

struct AdOverlayPresenterForeign {
    Q_GADGET
    QML_FOREIGN(platform::ads::AdOverlayPresenter)
    QML_NAMED_ELEMENT(AdOverlayPresenter)
    QML_SINGLETON
};

struct ServerListModelForeign {
    Q_GADGET
    QML_FOREIGN(ServerListModel)
    QML_NAMED_ELEMENT(ServerListModel)
    QML_UNCREATABLE("The home view model owns the server list.")
};
