// Renders the home screen in one state (off, connecting or connected), or the earn-time screen (earn,
// earn-progress or earn-reward), the settings screen or its language picker over it, or the update gate, to a PNG,
// in a window of the phone's size or another. Needs a platform with
// OpenGL for blur and shadow (xcb under Xvfb with Mesa), which tools/screenshots.sh provides.
#include "ScreenshotHomeModel.h"

#include "models/DotMatrixFont.h"
#include "platform/BundleInfo.h"
#include "platform/Deployment.h"
#include "services/SubscriptionService.h"
#include "viewmodels/SettingsViewModel.h"

#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Pulls in the statically linked QML plugin so the engine can resolve its module, which is served
// from qrc.
Q_IMPORT_QML_PLUGIN(BraskVPNPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the home screen, a screen over it, or the update gate to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption stateOption(
        QStringLiteral("state"), QStringLiteral("off, connecting, connected, earn, earn-progress or earn-reward."),
        QStringLiteral("state"), QStringLiteral("off"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("file"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Milliseconds to animate first."),
                                         QStringLiteral("ms"), QStringLiteral("2500"));
    const QCommandLineOption creditOption(QStringLiteral("credit"), QStringLiteral("Remaining seconds shown."),
                                          QStringLiteral("seconds"), QStringLiteral("900"));
    const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("home, settings, picker or gate."),
                                          QStringLiteral("screen"), QStringLiteral("home"));
    const QCommandLineOption languageOption(QStringLiteral("language"), QStringLiteral("Interface language (raw value)."),
                                            QStringLiteral("language"), QStringLiteral("english"));
    const QCommandLineOption scrolledOption(QStringLiteral("scrolled"), QStringLiteral("Picker scrolled to its end."));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size in points, WIDTHxHEIGHT."),
                                        QStringLiteral("size"), QStringLiteral("390x844"));
    parser.addOptions({stateOption, outOption, delayOption, creditOption, screenOption, languageOption, scrolledOption,
                       sizeOption});
    parser.process(app);
    // --out has no default. Usage errors exit with 2, and a failed load or write exits with 1.
    if (!parser.isSet(outOption)) {
        qCritical("screenshot: --out is required");
        return 2;
    }
    const QString stateName = parser.value(stateOption);
    using State = ScreenshotHomeModel::State;
    State state;
    // The earn-time screen opens over the home screen while it is off.
    QString earnState;
    // Any state name starting with "earn" is passed to QML as earnState and forces the home model
    // Off. For example, "earn-progress" gives State::Off and earnState "earn-progress".
    if (stateName.startsWith(QLatin1String("earn")))
        earnState = stateName;
    if (stateName == QLatin1String("off") || !earnState.isEmpty())
        state = State::Off;
    else if (stateName == QLatin1String("connecting"))
        state = State::Connecting;
    else if (stateName == QLatin1String("connected"))
        state = State::Connected;
    else {
        qCritical("screenshot: unknown state %s", qPrintable(stateName));
        return 2;
    }

    const QString screen = parser.value(screenOption);
    // The screen name is checked here, so QML only ever receives one of these four values.
    if (!QStringList{QStringLiteral("home"), QStringLiteral("settings"), QStringLiteral("picker"), QStringLiteral("gate")}
             .contains(screen)) {
        qCritical("screenshot: unknown screen %s", qPrintable(screen));
        return 2;
    }

    // "390x844" splits into two parts, 390 and 844. "390" alone gives width 0, and non-numeric
    // parts convert to 0, so both are rejected below.
    const QStringList sizeParts = parser.value(sizeOption).split(QLatin1Char('x'));
    const int width = sizeParts.size() == 2 ? sizeParts[0].toInt() : 0;
    const int height = sizeParts.size() == 2 ? sizeParts[1].toInt() : 0;
    if (width <= 0 || height <= 0) {
        qCritical("screenshot: size %s is not WIDTHxHEIGHT", qPrintable(parser.value(sizeOption)));
        return 2;
    }

    // Installed before any QML loads, so text rendered in that font can use the fallback.
    installDotMatrixFallback();

    // The built-in servers with latencies as the probe would have measured them.
    const platform::Deployment deployment = platform::Deployment::load();
    SubscriptionService subscriptions(deployment);
    QList<ServerModel> servers{ServerModel::autoEntry()};
    // Blocks in a nested event loop until the fetch finishes, so the list is complete before the
    // window exists.
    servers += QCoro::waitFor(subscriptions.fetchServers());
    // Index 0 is the auto entry and keeps its own ping. Only entries 1 and 2 get 38 and 112 ms,
    // and fewer are set if the fetch returned fewer servers.
    const int pings[] = {0, 38, 112};
    for (int i = 1; i < servers.size() && i < 3; ++i)
        servers[i].setPing(pings[i]);

    // Off selects the auto entry (index 0); connecting and connected select the first fetched
    // server (index 1). A non-numeric --credit reads as 0 seconds.
    ScreenshotHomeModel home(servers, state == State::Off ? 0 : 1, state, parser.value(creditOption).toDouble());
    SettingsViewModel settings;
    settings.setSelectedLanguageRaw(parser.value(languageOption));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Initial properties are set before the load, so the root component must declare each of these
    // names.
    engine.setInitialProperties({{QStringLiteral("homeModel"), QVariant::fromValue<QObject*>(&home)},
                                 {QStringLiteral("settingsModel"), QVariant::fromValue<QObject*>(&settings)},
                                 {QStringLiteral("earnState"), earnState},
                                 {QStringLiteral("screen"), screen},
                                 {QStringLiteral("scrolled"), parser.isSet(scrolledOption)},
                                 {QStringLiteral("width"), width},
                                 {QStringLiteral("height"), height},
                                 // The gate as an update check would raise it: this build against a newer one.
                                 {QStringLiteral("currentVersion"), platform::BundleInfo::shortVersion()},
                                 {QStringLiteral("latestVersion"), QStringLiteral("1.1.0")},
                                 {QStringLiteral("downloadURL"),
                                  QUrl(QStringLiteral("https://%1/download/").arg(deployment.webServerHost))}});
    engine.load(QUrl(QStringLiteral("qrc:/screenshot/Shot.qml")));
    // A QML error leaves no root object, which exits with 1.
    if (engine.rootObjects().isEmpty())
        return 1;
    // The root is assumed to be a window; grabWindow below relies on it.
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());

    const QString out = parser.value(outOption);
    int rc = 0;
    // The delay lets animations settle before the grab. A non-numeric --delay reads as 0 and grabs
    // on the first timer pass.
    QTimer::singleShot(parser.value(delayOption).toInt(), &app, [&] {
        const QImage image = window->grabWindow();
        // Both an empty grab and a failed save set exit code 1. The format follows the file's
        // extension.
        if (image.isNull() || !image.save(out)) {
            qCritical("screenshot: cannot write %s", qPrintable(out));
            rc = 1;
        }
        app.quit();
    });
    app.exec();
    // rc is set inside the timer callback before quit, so it holds the outcome once exec returns.
    return rc;
}
