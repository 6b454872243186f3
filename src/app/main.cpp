#include "CommandLine.h"
#include "DisplayGuard.h"

#include "WindowPlacement.h"
#include "models/DotMatrixFont.h"
#include "platform/AppLifecycle.h"
#include "platform/BundleInfo.h"
#include "platform/DefaultsWriter.h"
#include "platform/Deployment.h"
#include "platform/LogText.h"
#include "platform/Paths.h"
#include "platform/QuitOnSignals.h"
#include "platform/SingleInstance.h"
#include "platform/ads/AdOverlayPresenter.h"
#include "services/AppDelegate.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <csignal>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(BraskVPNPlugin)
Q_LOGGING_CATEGORY(lcApp, "braskvpn.app")

namespace {
// How long a second launch waits for the first one's answer (the first may still be starting).
constexpr int kHandOverTimeoutMs = 10000;
// How long a quit waits for queued settings writes before it gives them up and ends anyway.
constexpr int kQueuedWritesBoundMs = 5000;

void printError(const QString& line)
{
    std::fprintf(stderr, "BraskVPN: %s\n", qUtf8Printable(platform::logEscaped(line)));
}

void showAndRaise(QWindow* window)
{
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("BraskVPN"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto answer = CommandLine::answer(arguments)) {
        std::fputs(qUtf8Printable(answer->text), answer->exitCode == 0 ? stdout : stderr);
        return answer->exitCode;
    }
    if (!CommandLine::hasDisplay(arguments)) {
        printError(QStringLiteral("no display (DISPLAY and WAYLAND_DISPLAY are unset); start it in a desktop "
                                  "session, or set QT_QPA_PLATFORM=offscreen to run without a window"));
        return 2;
    }

    std::unique_ptr<QGuiApplication> app;
    {
        DisplayGuard guard;
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("com.veltrano.BraskVPN"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/braskvpn/com.veltrano.BraskVPN.svg")));

    // Before any model exists: a second app on this data root would count the credit down as well.
    platform::SingleInstance instance;
    QString error;
    switch (instance.claim(kHandOverTimeoutMs, &error)) {
    case platform::SingleInstance::Role::Primary: break;
    case platform::SingleInstance::Role::HandedOver: return 0;
    case platform::SingleInstance::Role::Failed: printError(error); return 1;
    }
    // Another launch may own whatever folder the root's path names now: this app stops rather than write
    // there.
    QObject::connect(&instance, &platform::SingleInstance::rootLost, app.get(), [] {
        printError(QStringLiteral("the data root %1 was moved or deleted while the app ran; it quits and writes "
                                  "nothing more there")
                       .arg(platform::Paths::dataRoot()));
        QCoreApplication::exit(1);
    });
    // A logout, a service manager or kill ends the app as Ctrl+Q does: through the event loop, so the
    // credit is saved and queued settings are written. Later signals are swallowed to the process's end.
    platform::QuitOnSignals quitSignals({SIGTERM, SIGINT, SIGHUP});

    const platform::Deployment deployment = platform::Deployment::load();
    if (!deployment.isValid()) {
        // Without one there are no relays to connect to: say where it belongs rather than show a dead app.
        printError(QStringLiteral("%1; the app looks for %2/deployment.json, then %3/deployment.json, or the "
                                  "file BRASKVPN_DEPLOYMENT names")
                       .arg(deployment.error, platform::Paths::configRoot(), platform::BundleInfo::systemConfigDir()));
        return 1;
    }

    installDotMatrixFallback();
    AppDelegate delegate;
    delegate.didFinishLaunching();

    QQmlApplicationEngine engine;
    // Qt 6.4 does not look in the module resources by default.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, app.get(), [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BraskVPN/Main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    WindowPlacement::keepOnScreen(window);
    QObject::connect(window, SIGNAL(quitRequested()), app.get(), SLOT(quit()));

    QObject::connect(&instance, &platform::SingleInstance::raiseRequested, window, [window] {
        qCInfo(lcApp) << "another launch on this data root asked for the window";
        showAndRaise(window);
    });
    // Quitting leaves the foreground for good: the credit is saved as on any other departure, unless the
    // data root was moved away meanwhile (then nothing is written there any more).
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &instance, [&instance] {
        if (instance.checkRoot())
            platform::AppLifecycle::shared().notifyWillResignActive();
    });

    // Ads are shown on the window's full-screen layer from now on.
    platform::ads::KeyWindow::setRootPresenter(&platform::ads::AdOverlayPresenter::instance());
    const int exitCode = app->exec();
    // Settings writes still queued when the user quits are written while this process still holds the
    // data root (the application object's end would be too late: the root's lock is gone by then). The
    // signals that could end a hung quit are swallowed, so the wait has a bound.
    platform::DefaultsWriter::finishOrGiveUp(QDeadlineTimer(kQueuedWritesBoundMs));
    return exitCode;
}
