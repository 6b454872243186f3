import QtQuick
import BraskVPN

// The app's one window: the home screen, the update gate over it while an update is required, and the
// layer the ad service shows its ads on.
Window {
    id: window

    readonly property alias scene: scene
    readonly property alias contentView: contentView
    readonly property alias updateOverlay: updateOverlay

    width: 390
    height: 844
    minimumWidth: 320
    minimumHeight: 568
    visible: true
    color: "black"
    title: "BraskVPN"

    BraskVPNApp {
        id: scene
    }

    ContentView {
        id: contentView
        anchors.fill: parent
        viewModel: scene.viewModel
        settingsViewModel: scene.settingsViewModel
        adMenuViewModel: scene.adMenuViewModel
        // Under the update gate nothing of the home screen takes input or the keyboard focus, and once
        // the gate covers it, it is hidden from assistive technology too.
        enabled: !updateOverlay.required
        visible: !(updateOverlay.required && updateOverlay.opacity === 1)
    }

    // The update gate fades in over 0.5 s above everything and, once shown, blocks the app.
    Loader {
        id: updateOverlay
        anchors.fill: parent
        z: 100
        readonly property bool required: scene.updateChecker.updateRequired
        active: required || opacity > 0
        opacity: required ? 1 : 0
        Behavior on opacity { EasedAnimation { duration: 500 } }
        sourceComponent: UpdateRequiredView {
            currentVersion: scene.updateChecker.currentVersion
            latestVersion: scene.updateChecker.latestVersion
            downloadURL: scene.updateChecker.downloadURL
        }
    }

    // Built only while an ad is on screen: its texts and rain cost memory the home screen does not need.
    Loader {
        anchors.fill: parent
        z: 200
        active: AdOverlayPresenter.presenting
        sourceComponent: HouseAdOverlay {}
    }

    Component.onCompleted: scene.updateChecker.startCheck()
}
