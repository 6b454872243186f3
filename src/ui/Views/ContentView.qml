import QtQuick
import Qt5Compat.GraphicalEffects
import BraskVPN

// The home screen: over the dot-matrix rain, the header with the settings gear, the status line with
// the remaining-time capsule, the power button, the information row and the server list. Plays a
// staggered entrance with two light haptics the first time it is shown. A control takes taps and the
// keyboard focus only while it is shown: not before its entrance step, not while faded out.
Item {
    id: root

    // The shared models: the home view model (connection, servers, credit), the settings (language)
    // and the ad view model, which only the earn-time screen uses.
    property QtObject viewModel: null
    property QtObject settingsViewModel: null
    property QtObject adMenuViewModel: null

    // Presentation flags of the settings and earn-time screens.
    property bool showSettings: false
    property bool showAdMenu: false
    property real gearRotation: 0
    // The scale the settings and earn-time screens are drawn at, against this screen's own: a window that
    // draws the home screen scaled down draws them larger, since they scroll where they do not fit.
    property real coverScale: 1

    // Entrance steps, each false until its moment and then true for good.
    property bool entrancePlayed: false
    property bool showAmbient: false
    property bool showHeader: false
    property bool showStatus: false
    property bool showPower: false
    property bool showCapsule: false
    property bool showServerList: false

    readonly property bool isConnected: viewModel ? viewModel.isConnected : false
    readonly property bool isConnecting: viewModel ? viewModel.isConnecting : false
    readonly property real remainingTime: viewModel ? viewModel.remainingTime : 0
    readonly property string languageRaw: settingsViewModel ? settingsViewModel.selectedLanguageRaw : ""
    readonly property real ambientOpacity: ambientOpacityNow()
    readonly property string statusKey: isConnected ? "connected" : isConnecting ? "connecting" : "disconnected"
    readonly property string statusText: Texts.text(statusKey, languageRaw)
    readonly property color statusColor: statusColorOf(statusKey)
    // The information row: an error message, else the selected server, else nothing.
    readonly property string infoError: !viewModel ? ""
                                        : viewModel.vpnErrorMessage !== "" ? viewModel.vpnErrorMessage
                                        : viewModel.serverErrorMessage
    readonly property var chipServer: viewModel && infoError === "" ? viewModel.selectedServer : null

    readonly property alias rain: rain
    readonly property alias powerButton: powerButton
    readonly property alias timeDisplay: timeDisplay
    readonly property alias serverList: serverList
    readonly property alias statusLine: statusLine
    readonly property alias gear: gear
    readonly property alias infoRow: infoRow

    // Emitted when the gear or the capsule asks for a screen this window does not have yet.
    signal settingsRequested()
    signal earnTimeRequested()

    // Read from the sources, not from bindings that may not have caught up inside a change handler.
    function ambientOpacityNow() {
        return !showAmbient ? 0 : (viewModel && viewModel.isConnected) ? 0.7 : 0.4;
    }

    function statusColorOf(key) {
        return key === "connected" ? Theme.green : key === "connecting" ? Theme.yellow : Theme.gray;
    }

    MatrixRainEffect {
        id: rain
        anchors.fill: parent
        columnCount: 12
        speedMultiplier: 0.3
        globalOpacity: 0.15
        opacity: 0
        Accessible.ignored: true
    }
    // The background fades in with the entrance and brightens while connected, each at its own pace.
    EasedAnimation {
        id: ambientFade
        target: rain
        property: "opacity"
    }
    function fadeAmbient(duration, curve) {
        ambientFade.stop();
        ambientFade.to = ambientOpacityNow();
        ambientFade.duration = duration;
        ambientFade.curve = curve;
        ambientFade.start();
    }
    onShowAmbientChanged: fadeAmbient(800, Theme.easeOut)
    onIsConnectedChanged: fadeAmbient(1000, Theme.easeInOut)

    // Content: a column with two flexible spacers sharing what the fixed items leave.
    Item {
        id: content
        anchors.fill: parent
        // Under a cover its controls take no input, though a screen reader still reaches them. (Bound, not
        // set by a Binding: that would keep the disabled state it read under the ad as the value to restore.)
        enabled: !root.covered

        readonly property real powerBlockHeight: powerButton.height + 40
        readonly property real fixedHeight: headerRow.height + statusBlock.height + powerBlockHeight
                                            + infoRow.height
        // A third of the height, less what the other parts lack in a window too short for them (the window
        // scales this screen down only as far as its texts stay readable); the list scrolls. It leaves
        // the status line clear of the title: its word rises above its block towards the header.
        readonly property real smallestSpacer: 8
        readonly property real listHeight: Math.max(0, Math.min(0.32 * height,
                                                                height - fixedHeight - 2 * smallestSpacer))
        readonly property real spacer: Math.max(0, (height - fixedHeight - listHeight) / 2)

        // Header.
        Item {
            id: headerRow
            y: 0
            width: parent.width
            height: Math.max(title.implicitHeight, gear.height) + 2 * Theme.padding + 20
            enabled: root.showHeader
            opacity: root.showHeader ? 1 : 0
            Behavior on opacity { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
            property real shift: root.showHeader ? 0 : -15
            Behavior on shift { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
            transform: Translate { y: headerRow.shift }

            Text {
                id: title
                x: Theme.padding
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: 10
                text: "BRASK.VPN"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font: Texts.dotMatrix(24)
                color: "white"
            }

            // The control stays upright and only the symbol turns, so the box a screen reader is
            // told about stays where the gear is drawn.
            Item {
                id: gear
                anchors.right: parent.right
                anchors.rightMargin: Theme.padding
                anchors.verticalCenter: title.verticalCenter
                width: 22
                height: 22
                activeFocusOnTab: true
                readonly property alias symbol: gearSymbol

                Accessible.role: Accessible.Button
                Accessible.name: Texts.text("settings", root.languageRaw)
                Accessible.focusable: true
                // A screen reader reaches it also under a cover or the ad: then, as a tap, it does nothing.
                Accessible.onPressAction: if (gear.enabled) root.openSettings()
                Keys.onSpacePressed: root.openSettings()
                Keys.onReturnPressed: root.openSettings()
                Keys.onEnterPressed: root.openSettings()

                SymbolIcon {
                    id: gearSymbol
                    anchors.fill: parent
                    name: "gearshape"
                    color: Theme.gray
                    rotation: root.gearRotation
                    Behavior on rotation { SpringNumberAnimation { response: 0.4; dampingFraction: 0.6 } }
                }

                FocusRing {
                    margin: 7
                    cornerRadius: gear.width / 2
                }

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -10
                    onClicked: root.openSettings()
                }
            }
        }

        // Status block: the status line over the capsule, 80 points high.
        Item {
            id: statusBlock
            y: headerRow.height + content.spacer
            width: parent.width
            height: 80
            enabled: root.showStatus
            opacity: root.showStatus ? 1 : 0
            scale: root.showStatus ? 1 : 0.9
            property real blur: root.showStatus ? 0 : 4
            Behavior on opacity { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
            Behavior on scale { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
            Behavior on blur { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
            layer.enabled: blur > 0.05
            layer.effect: FastBlur { radius: statusBlock.blur * 2 }

            Column {
                anchors.centerIn: parent
                spacing: 8

                StatusLine {
                    id: statusLine
                    anchors.horizontalCenter: parent.horizontalCenter
                    statusKey: root.statusKey
                    text: root.statusText
                    color: root.statusColor
                    colorOf: root.statusColorOf
                    languageRaw: root.languageRaw
                }

                TimeDisplayView {
                    id: timeDisplay
                    anchors.horizontalCenter: parent.horizontalCenter
                    isConnected: root.isConnected
                    connectionDuration: root.viewModel ? root.viewModel.connectionDuration : 0
                    formattedDuration: root.viewModel ? root.viewModel.formattedDuration : ""
                    remainingTime: root.remainingTime
                    readonly property bool hiddenWhileConnecting: root.isConnecting && !root.isConnected
                    opacity: hiddenWhileConnecting ? 0 : 1
                    scale: hiddenWhileConnecting ? 0.8 : 1
                    enabled: !hiddenWhileConnecting
                    visible: opacity > 0
                    Behavior on opacity { SpringNumberAnimation { response: 0.5; dampingFraction: 0.7 } }
                    Behavior on scale { SpringNumberAnimation { response: 0.5; dampingFraction: 0.7 } }
                    onWatchMore: root.openEarnTimeFrom(timeDisplay.watchMoreButton)
                }
            }
        }

        // The power button with 20 points above and below.
        PowerButton {
            id: powerButton
            anchors.horizontalCenter: parent.horizontalCenter
            y: statusBlock.y + statusBlock.height + 20
            width: 220
            height: 220
            isConnected: root.isConnected
            isConnecting: root.isConnecting
            accessibleName: Texts.text("connection", root.languageRaw)
            accessibleDescription: root.statusText
            enabled: root.showPower
            opacity: root.showPower ? 1 : 0
            scale: root.showPower ? 1 : 0.7
            Behavior on opacity { SpringNumberAnimation { response: 0.6; dampingFraction: 0.7 } }
            Behavior on scale { SpringNumberAnimation { response: 0.6; dampingFraction: 0.7 } }
            onAction: root.handlePowerTap()
        }

        // Information row: an error in red, or the selected server's chip.
        Item {
            id: infoRow
            y: powerButton.y + powerButton.height + 20
            width: parent.width
            height: root.infoError !== "" ? errorText.implicitHeight + 2 * Theme.padding
                  : root.chipServer ? chip.height : 0
            opacity: root.showCapsule ? 1 : 0
            Behavior on opacity { SpringNumberAnimation { response: 0.4; dampingFraction: 0.8 } }
            property real shift: root.showCapsule ? 0 : 10
            Behavior on shift { SpringNumberAnimation { response: 0.4; dampingFraction: 0.8 } }
            transform: Translate { y: infoRow.shift }

            Text {
                id: errorText
                visible: root.infoError !== ""
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * Theme.padding)
                text: root.infoError
                // An alert, so a screen reader speaks it as it appears.
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                font: Texts.dotMatrix(12)
                color: Theme.red
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            Rectangle {
                id: chip
                visible: !errorText.visible && root.chipServer !== null && root.chipServer !== undefined
                anchors.centerIn: parent
                width: chipRow.implicitWidth + 32
                height: chipRow.implicitHeight + 16
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.1)
                Accessible.role: Accessible.StaticText
                Accessible.name: root.chipServer ? root.chipServer.countryName : ""

                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.chipServer ? root.chipServer.flag : ""
                        font: Texts.emoji(17)
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.chipServer ? root.chipServer.countryName : ""
                        font: Texts.dotMatrix(16)
                        color: "white"
                    }
                }
            }
        }

        ServerListView {
            id: serverList
            y: parent.height - height
            width: parent.width
            height: content.listHeight
            viewModel: root.viewModel
            languageRaw: root.languageRaw
            enabled: root.showServerList
            opacity: root.showServerList ? 1 : 0
            Behavior on opacity { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
            property real shift: root.showServerList ? 0 : 20
            Behavior on shift { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
            transform: Translate { y: serverList.shift }
        }
    }

    function openSettings() {
        gearRotation += 90;
        showSettings = true;
        settingsRequested();
    }

    function openEarnTime() {
        openEarnTimeFrom(null);
    }
    // `opener` gets the keyboard focus back when the screen closes.
    function openEarnTimeFrom(opener) {
        adMenuCover.opener = opener;
        showAdMenu = true;
        earnTimeRequested();
    }

    // The settings and earn-time screens, full-screen covers that slide up over the home screen and away
    // again; a new screen for every opening, built only while shown. Drawn at their own scale.
    Item {
        id: covers
        z: 10
        width: root.width / root.coverScale
        height: root.height / root.coverScale
        scale: root.coverScale
        transformOrigin: Item.TopLeft

        SlideUpLoader {
            id: settingsCover
            shown: root.showSettings
            opener: gear
            sourceComponent: SettingsView {
                settingsViewModel: root.settingsViewModel
                onDismiss: root.showSettings = false
            }
        }

        SlideUpLoader {
            id: adMenuCover
            shown: root.showAdMenu
            // The capsule's button is gone once the credit has grown past what it offers more for; settings,
            // opened beneath meanwhile, covers the opener and is the screen on top once this one is gone.
            openerFallback: root.showSettings && settingsCover.item ? settingsCover.item : powerButton
            sourceComponent: AdMenuView {
                adMenuViewModel: root.adMenuViewModel
                settingsViewModel: root.settingsViewModel
                homeViewModel: root.viewModel
                onDismissRequested: root.showAdMenu = false
            }
        }
    }
    readonly property alias settingsCover: settingsCover
    readonly property alias adMenuCover: adMenuCover
    // Under a cover that hides it the home screen draws nothing (the rain would keep the window rendering
    // 30 times a second for nothing); sliding or dragging a cover shows it again.
    readonly property bool coveredByAdMenu: adMenuCover.shown && adMenuCover.item !== null
                                            && adMenuCover.presented >= 1 && adMenuCover.item.coversWholeWindow
    readonly property bool coveredBySettings: settingsCover.shown && settingsCover.item !== null
                                              && settingsCover.presented >= 1 && settingsCover.item.coversWholeWindow
    readonly property bool covered: coveredByAdMenu || coveredBySettings
    Binding { target: content; property: "visible"; value: false; when: root.covered }
    Binding { target: rain; property: "visible"; value: false; when: root.covered }

    // WATCH MORE goes once a reward has grown the credit past what it offers more for: the keyboard on it
    // moves to the power button rather than stay on a control no one sees.
    Connections {
        target: timeDisplay.watchMoreButton
        function onVisibleChanged() {
            if (!timeDisplay.watchMoreButton.visible && timeDisplay.watchMoreButton.activeFocus)
                powerButton.forceActiveFocus();
        }
    }

    function handlePowerTap() {
        if (isConnected || remainingTime > 0) {
            viewModel.toggleConnection();
        } else {
            Haptics.warningNotification();
            openEarnTimeFrom(powerButton);
        }
    }

    // The entrance: every step scheduled at once, each delay counted from the start.
    Timer { id: headerStep; interval: 50; onTriggered: root.showHeader = true }
    Timer { id: statusStep; interval: 150; onTriggered: root.showStatus = true }
    Timer {
        id: powerStep
        interval: 250
        onTriggered: {
            root.showPower = true;
            Haptics.lightImpact();
        }
    }
    Timer { id: secondHapticStep; interval: 350; onTriggered: Haptics.lightImpact() }
    Timer { id: capsuleStep; interval: 450; onTriggered: root.showCapsule = true }
    Timer { id: listStep; interval: 500; onTriggered: root.showServerList = true }

    function playEntrance() {
        if (entrancePlayed)
            return;
        entrancePlayed = true;
        showAmbient = true;
        for (const step of [headerStep, statusStep, powerStep, secondHapticStep, capsuleStep, listStep])
            step.start();
    }

    // The entrance starts with the first frame on screen, so none of it plays before it can be seen.
    Connections {
        target: root.Window.window
        enabled: !root.entrancePlayed
        function onFrameSwapped() { root.playEntrance() }
    }
    Component.onCompleted: if (!root.Window.window) Qt.callLater(playEntrance)
}
