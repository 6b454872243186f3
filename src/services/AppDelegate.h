#pragma once

#include <QVariantMap>

// The application delegate: prepares the ad mediation SDK for rewarded video when the app has launched.
class AppDelegate {
public:
    // Called once at launch, before the window's content is built. The options are ignored; returns true.
    bool didFinishLaunching(const QVariantMap& launchOptions = {});
};
