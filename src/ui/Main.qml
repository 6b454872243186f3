import QtQuick
import BraskVPN

// The app's one window: the home screen, the update gate over it while an update is required, and the
// layer the ad service shows its ads on. A window smaller than the phone layout needs (a small or scaled
// screen) shows all of it scaled down as a whole rather than clipped or overlapping.
Window {
    id: window

    readonly property alias scene: scene
    // The home screen: null until the first frame is on screen.
    readonly property Item contentView: home.item
    readonly property alias updateOverlay: updateOverlay
    readonly property alias phone: phone
    // The ad layer: its item is the house ad while one is on screen, else null.
    readonly property alias adLayer: adLayer

    // The smallest size at which the phone layout's parts sit apart, and the scale that fits it in.
    readonly property size layoutMinimum: Qt.size(320, 720)
    readonly property real contentScale: Math.max(0.1, Math.min(1, width / layoutMinimum.width,
                                                               height / layoutMinimum.height))

    // Ctrl+Q, from any screen; the app quits through its own handler (main.cpp).
    signal quitRequested()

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

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: window.quitRequested()
    }

    // Everything on screen, laid out at no less than layoutMinimum and scaled into the window.
    Item {
        id: phone
        width: window.width / window.contentScale
        height: window.height / window.contentScale
        scale: window.contentScale
        transformOrigin: Item.TopLeft

        // Built right after the first frame: the entrance starts from black anyway, and a first frame
        // without the screen's texts and layers comes sooner.
        Loader {
            id: home
            anchors.fill: parent
            active: false
            sourceComponent: ContentView {
                viewModel: scene.viewModel
                settingsViewModel: scene.settingsViewModel
                adMenuViewModel: scene.adMenuViewModel
            }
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
                // The window is black: once the home screen is hidden nothing shows through.
                backdropVisible: home.visible
            }
        }

        // Built only while an ad is on screen: its texts and rain cost memory the home screen does not need.
        Loader {
            id: adLayer
            anchors.fill: parent
            z: 200
            active: AdOverlayPresenter.presenting
            sourceComponent: HouseAdOverlay {
                languageRaw: scene.settingsViewModel.selectedLanguageRaw
            }
        }
    }

    // Once the window is on screen: the home screen, then the update check (its TLS set-up would
    // otherwise delay the first frame). Both after the frame's own handlers, not inside them.
    property bool shown: false
    onFrameSwapped: {
        if (shown)
            return;
        shown = true;
        Qt.callLater(afterFirstFrame);
    }
    function afterFirstFrame() {
        home.active = true;
        scene.updateChecker.startCheck();
    }
}
