#include "models/DotMatrixFont.h"
#include "platform/ads/AdOverlayPresenter.h"
#include "services/AppDelegate.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(BraskVPNPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("BraskVPN"));
    installDotMatrixFallback();

    AppDelegate delegate;
    delegate.didFinishLaunching();

    QQmlApplicationEngine engine;
    // Qt 6.4 does not look in the module resources by default.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BraskVPN/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    // Ads are shown on the window's full-screen layer from now on.
    platform::ads::KeyWindow::setRootPresenter(&platform::ads::AdOverlayPresenter::instance());
    return app.exec();
}
