import QtQuick
import BraskVPN

// The app's one window: the home screen, the update gate over it while an update is required, and the
// layer the ad service shows its ads on (WindowLayers, which also scales them into a small window).
Window {
    id: window

    readonly property alias scene: scene
    // The home screen: null until the first frame is on screen.
    readonly property Item contentView: layers.contentView
    readonly property Item updateOverlay: layers.updateOverlay
    readonly property Item phone: layers.phone
    // The ad layer: its item is the house ad while one is on screen, else null.
    readonly property Item adLayer: layers.adLayer

    // The smallest size at which the phone layout's parts sit apart, and the scales that fit the home
    // screen and the screens over it into the window.
    readonly property size layoutMinimum: layers.layoutMinimum
    readonly property real contentScale: layers.contentScale
    readonly property real coverScale: layers.coverScale

    // Ctrl+Q, from any screen; the app quits through its own handler (main.cpp).
    signal quitRequested()

    width: 390
    height: 844
    minimumWidth: layers.smallestWindow.width
    minimumHeight: layers.smallestWindow.height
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

    // The view models are handed over after the first frame (afterFirstFrame): making them loads and
    // saves the credit, syncs the settings and launches the VPN service.
    WindowLayers {
        id: layers
        anchors.fill: parent
        updateChecker: scene.updateChecker
    }

    // Once the window is on screen: the view models and the home screen, then the update check (its TLS
    // set-up would otherwise delay the first frame). All after the frame's own handlers, not inside them.
    property bool shown: false
    onFrameSwapped: {
        if (shown)
            return;
        shown = true;
        Qt.callLater(afterFirstFrame);
    }
    function afterFirstFrame() {
        layers.viewModel = scene.viewModel;
        layers.settingsViewModel = scene.settingsViewModel;
        layers.adMenuViewModel = scene.adMenuViewModel;
        layers.homeActive = true;
        scene.updateChecker.startCheck();
    }
}
