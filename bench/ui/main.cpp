// One run of one of these windows, reporting what bench/ui_bench.py compares:
//   --mode home   the app's window (scene, models, home screen), as the app starts it
//   --mode connected  the home screen over a home model frozen in the connected state
//   --mode bare   a bare Qt Quick window of the same size
//   --mode dots   a bare window with a QQuickPaintedItem painting --dots dots at 30 fps
//   --mode tick   a bare window redrawn 30 times a second for one moving dot (the cost of a frame)
//   --mode rain   the home screen's rain alone on a black window
//   --mode earn   the app's window with the earn-time screen open over the home screen
//   --mode particles  a bare window with the earn-time screen's particle field of 50 dots alone
//   --mode settings  the app's window with the settings screen open over the home screen
//   --mode picker the app's window with the language picker open over the settings screen
//   --mode gate   the app's window with the update gate over the home screen (a loopback web server
//                 asks for a newer version); measured once the gate has faded in
// Prints one JSON line: the CLOCK_MONOTONIC time of the first frame, the process CPU seconds spent
// over --seconds after a warm-up, the frames rendered then, the rain's circles per frame (home) and
// the peak resident set. --first-frame-only exits as soon as the first frame is out (for callgrind);
// --connect taps connect once the window is up and --credit sets the credit first (bench/soak.py); the
// run then disconnects before it exits, and stops the VPN service if it started it.
#include "DotsPaintedItem.h"
#include "ScreenshotHomeModel.h"
#include "VersionPolicyServer.h"

#include "MatrixRainEffect.h"
#include "models/DotMatrixFont.h"
#include "platform/Deployment.h"
#include "platform/ads/AdOverlayPresenter.h"
#include "platform/vpn/ServiceLink.h"
#include "services/AppDelegate.h"
#include "services/SubscriptionService.h"
#include "services/TimeManager.h"
#include "viewmodels/SettingsViewModel.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(BraskVPNPlugin)

namespace {
double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The VPN service of this data root while it runs (its pid file names a living braskvpn-vpnd), else 0.
pid_t runningVpnService()
{
    QFile pidFile(platform::vpn::ServiceLink::pidPath());
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const pid_t pid = pid_t(pidFile.readLine().trimmed().toLongLong());
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (pid <= 0 || !comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("braskvpn-vpnd"))
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A zombie has ended.
    return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ") ? pid : 0;
}

// Runs the event loop until `done` holds or `ms` have passed; true when it holds.
template <typename Done>
bool waitFor(Done done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// A --connect run leaves nothing running: it disconnects as the power button does, and stops the VPN
// service if the run started it (on SIGTERM the service stops every tunnel, then exits). True when the
// run was connected.
bool stopWhatTheRunStarted(QQuickWindow* window, pid_t serviceBefore)
{
    auto* scene = window->property("scene").value<QObject*>();
    QObject* home = scene ? scene->property("viewModel").value<QObject*>() : nullptr;
    bool connected = false;
    if (home) {
        waitFor([home] { return !home->property("isConnecting").toBool(); }, 15000);
        connected = home->property("isConnected").toBool();
        if (connected) {
            QMetaObject::invokeMethod(home, "toggleConnection");
            if (!waitFor([home] { return !home->property("isConnected").toBool(); }, 15000))
                qWarning("bench_ui: the tunnel did not stop");
        }
    }
    if (!serviceBefore) {
        if (const pid_t service = runningVpnService()) {
            ::kill(service, SIGTERM);
            if (!waitFor([service] { return runningVpnService() != service; }, 15000))
                qWarning("bench_ui: the VPN service did not stop");
        }
    }
    return connected;
}

const char* kBareWindow = R"(
import QtQuick
Window { width: 390; height: 844; visible: true; color: "black" }
)";

// The cost of presenting 30 frames a second and nothing else: one dot moved by a 34 ms timer.
const char* kTickWindow = R"(
import QtQuick
Window {
    width: 390; height: 844; visible: true; color: "black"
    Rectangle { id: dot; width: 4; height: 4; radius: 2; color: "white" }
    Timer { interval: 34; repeat: true; running: true; onTriggered: dot.y = (dot.y + 1) % 844 }
}
)";

// The home screen alone over a frozen home model (the app's window needs the VPN service to connect).
const char* kFrozenHomeWindow = R"(
import QtQuick
import BraskVPN
Window {
    id: window
    required property QtObject homeModel
    required property QtObject settingsModel
    width: 390; height: 844; visible: true; color: "black"
    ContentView { anchors.fill: parent; viewModel: window.homeModel; settingsViewModel: window.settingsModel }
}
)";

// The home screen's rain alone, as the home screen shows it while disconnected.
const char* kRainWindow = R"(
import QtQuick
import BraskVPN
Window {
    width: 390; height: 844; visible: true; color: "black"
    MatrixRainEffect { anchors.fill: parent; columnCount: 12; speedMultiplier: 0.3; globalOpacity: 0.15; opacity: 0.4 }
}
)";

const char* kParticlesWindow = R"(
import QtQuick
import BraskVPN
Window {
    width: 390; height: 844; visible: true; color: "black"
    AdBackgroundEffect { anchors.fill: parent; particleCount: 50 }
}
)";

const char* kDotsWindow = R"(
import QtQuick
import BraskVPNBench
Window {
    width: 390; height: 844; visible: true; color: "black"
    DotsPaintedItem { anchors.fill: parent; count: %1 }
}
)";
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption modeOption(QStringLiteral("mode"),
                                        QStringLiteral("home, earn, settings, picker, gate, connected, bare, "
                                                       "dots, tick, rain or particles."),
                                        QStringLiteral("mode"), QStringLiteral("home"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Measured seconds."),
                                           QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption warmupOption(QStringLiteral("warmup"),
                                          QStringLiteral("Seconds after the first frame before measuring."),
                                          QStringLiteral("s"), QStringLiteral("2"));
    const QCommandLineOption dotsOption(QStringLiteral("dots"), QStringLiteral("Dots of the painted reference."),
                                        QStringLiteral("n"), QStringLiteral("600"));
    const QCommandLineOption grabOption(
        QStringLiteral("grab"), QStringLiteral("Save the window to this PNG at the end."), QStringLiteral("file"));
    const QCommandLineOption qmlOption(QStringLiteral("qml"),
                                       QStringLiteral("Measure this QML window instead (experiments)."),
                                       QStringLiteral("file"));
    const QCommandLineOption firstFrameOption(QStringLiteral("first-frame-only"),
                                              QStringLiteral("Exit at once when the first frame is out."));
    const QCommandLineOption connectOption(QStringLiteral("connect"),
                                           QStringLiteral("home: connect one second after the first frame."));
    const QCommandLineOption creditOption(QStringLiteral("credit"), QStringLiteral("home: credit in seconds."),
                                          QStringLiteral("s"));
    parser.addOptions({modeOption, secondsOption, warmupOption, dotsOption, grabOption, qmlOption, firstFrameOption,
                       connectOption, creditOption});
    parser.process(app);
    const QString mode = parser.value(modeOption);

    qmlRegisterType<DotsPaintedItem>("BraskVPNBench", 1, 0, "DotsPaintedItem");
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    AppDelegate delegate;
    std::unique_ptr<ScreenshotHomeModel> frozenHome;
    std::unique_ptr<SettingsViewModel> frozenSettings;
    std::unique_ptr<VersionPolicyServer> policyServer;
    // A service already running on this data root is not the run's to stop.
    const pid_t serviceBefore = runningVpnService();
    if (mode == QLatin1String("gate")) {
        policyServer = std::make_unique<VersionPolicyServer>();
        if (!policyServer->error().isEmpty()) {
            qCritical("bench_ui: %s", qPrintable(policyServer->error()));
            return 1;
        }
    }
    if (parser.isSet(qmlOption)) {
        installDotMatrixFallback();
        engine.load(QUrl::fromLocalFile(parser.value(qmlOption)));
    } else if (mode == QLatin1String("home") || mode == QLatin1String("earn") || mode == QLatin1String("gate") ||
               mode == QLatin1String("settings") || mode == QLatin1String("picker")) {
        installDotMatrixFallback();
        delegate.didFinishLaunching();
        if (parser.isSet(creditOption)) {
            TimeManager::shared().setRemainingTime(parser.value(creditOption).toDouble());
            TimeManager::shared().save();
        }
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BraskVPN/Main.qml")));
        platform::ads::KeyWindow::setRootPresenter(&platform::ads::AdOverlayPresenter::instance());
    } else if (mode == QLatin1String("connected")) {
        installDotMatrixFallback();
        SubscriptionService subscriptions(platform::Deployment::load());
        QList<ServerModel> servers{ServerModel::autoEntry()};
        const QList<ServerModel> fetched = QCoro::waitFor(subscriptions.fetchServers());
        servers += fetched;
        frozenHome = std::make_unique<ScreenshotHomeModel>(servers, 1, ScreenshotHomeModel::State::Connected, 900);
        frozenSettings = std::make_unique<SettingsViewModel>();
        engine.setInitialProperties(
            {{QStringLiteral("homeModel"), QVariant::fromValue<QObject*>(frozenHome.get())},
             {QStringLiteral("settingsModel"), QVariant::fromValue<QObject*>(frozenSettings.get())}});
        engine.loadData(kFrozenHomeWindow);
    } else if (mode == QLatin1String("particles")) {
        engine.loadData(kParticlesWindow);
    } else if (mode == QLatin1String("bare")) {
        engine.loadData(kBareWindow);
    } else if (mode == QLatin1String("rain")) {
        engine.loadData(kRainWindow);
    } else if (mode == QLatin1String("tick")) {
        engine.loadData(kTickWindow);
    } else if (mode == QLatin1String("dots")) {
        engine.loadData(QString::fromLatin1(kDotsWindow).arg(parser.value(dotsOption).toInt()).toUtf8());
    } else {
        qCritical("bench_ui: unknown mode");
        return 2;
    }
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());

    QJsonObject report{{QStringLiteral("mode"), mode}};
    qint64 frames = 0;
    double circleSum = 0;
    qint64 circleFrames = 0;
    bool measuring = false;
    double cpuStart = 0;
    // Looked up when the measuring starts: the app builds its home screen after the first frame.
    QList<MatrixRainEffect*> rains;
    // The first frame is timed where it is swapped (the render thread), before any handler of it runs.
    std::atomic<double> firstFrame{0};
    const bool exitAtFirstFrame = parser.isSet(firstFrameOption);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&firstFrame, exitAtFirstFrame] {
            if (exitAtFirstFrame)
                _exit(0);
            double none = 0;
            firstFrame.compare_exchange_strong(none, monotonicSeconds());
        },
        Qt::DirectConnection);
    // The measured seconds begin after the warm-up.
    bool measureScheduled = false;
    const auto scheduleMeasuring = [&] {
        measureScheduled = true;
        const int warmupMs = int(parser.value(warmupOption).toDouble() * 1000);
        QTimer::singleShot(warmupMs, &app, [&] {
            measuring = true;
            rains = window->findChildren<MatrixRainEffect*>();
            cpuStart = cpuSeconds();
            QTimer::singleShot(int(parser.value(secondsOption).toDouble() * 1000), &app, [&] {
                measuring = false;
                report.insert(QStringLiteral("cpuSeconds"), cpuSeconds() - cpuStart);
                report.insert(QStringLiteral("frames"), frames);
                if (circleFrames > 0)
                    report.insert(QStringLiteral("circlesPerFrame"), circleSum / circleFrames);
                report.insert(QStringLiteral("peakRssKiB"), peakRssKiB());
                if (parser.isSet(grabOption))
                    window->grabWindow().save(parser.value(grabOption));
                app.quit();
            });
        });
    };
    // The gate mode measures once the update gate has faded in over the home screen.
    const auto gateIsIn = [&] {
        auto* overlay = mode == QLatin1String("gate") ? window->property("updateOverlay").value<QObject*>() : nullptr;
        return overlay && overlay->property("required").toBool() && overlay->property("opacity").toDouble() >= 1;
    };
    // The earn-time screen, the settings screen or the language picker opens over the home screen once
    // the window has built it (after the first frame); the picker once the settings screen is there.
    bool coverOpened = mode != QLatin1String("earn") && mode != QLatin1String("settings") &&
                       mode != QLatin1String("picker");
    const auto openCover = [&] {
        auto* content = window->property("contentView").value<QObject*>();
        if (!content)
            return;
        if (mode == QLatin1String("earn")) {
            QMetaObject::invokeMethod(content, "openEarnTime");
            coverOpened = true;
            return;
        }
        content->setProperty("showSettings", true);
        auto* cover = content->property("settingsCover").value<QObject*>();
        auto* settings = cover ? cover->property("item").value<QObject*>() : nullptr;
        if (mode == QLatin1String("settings")) {
            coverOpened = true;
        } else if (settings) {
            settings->setProperty("showLanguagePicker", true);
            coverOpened = true;
        }
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (!coverOpened)
            openCover();
        if (!report.contains(QStringLiteral("firstFrame"))) {
            report.insert(QStringLiteral("firstFrame"), firstFrame.load());
            if (parser.isSet(connectOption)) {
                QTimer::singleShot(1000, &app, [window] {
                    auto* scene = window->property("scene").value<QObject*>();
                    auto* home = scene ? scene->property("viewModel").value<QObject*>() : nullptr;
                    if (!home || !QMetaObject::invokeMethod(home, "toggleConnection"))
                        qCritical("bench_ui: cannot connect");
                });
            }
            if (mode == QLatin1String("gate")) {
                QTimer::singleShot(60000, &app, [&] {
                    if (!measureScheduled) {
                        qCritical("bench_ui: the update gate did not come up");
                        app.exit(1);
                    }
                });
            } else {
                scheduleMeasuring();
            }
        }
        if (!measureScheduled && gateIsIn())
            scheduleMeasuring();
        if (measuring) {
            ++frames;
            for (MatrixRainEffect* rain : rains) {
                if (rain->isVisible()) {
                    circleSum += rain->circleCount();
                    ++circleFrames;
                }
            }
        }
    });

    const int rc = app.exec();
    if (parser.isSet(connectOption))
        report.insert(QStringLiteral("connected"), stopWhatTheRunStarted(window, serviceBefore));
    QTextStream(stdout) << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
    return rc;
}
