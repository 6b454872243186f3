import QtQuick
import BraskVPN

// The blocking screen of the mandatory-update gate: the installed and the new version and one button
// that opens the download address. It takes every touch and has no way to close. Its texts are fixed
// and do not follow the interface language. The button takes taps, Space and Enter once its entrance
// has begun, never while it is still invisible. Where the window is too short for it, it scrolls (wheel,
// drag, the arrow and page keys) and keeps the focused button in view.
Item {
    id: root

    property string currentVersion: ""
    property string latestVersion: ""
    property url downloadURL

    property bool appeared: false
    // The black behind everything. Where the window is black itself and nothing lies below any more,
    // it can be left out: a full-window fill costs at every frame under software OpenGL.
    property bool backdropVisible: true
    // The endless motion, stepped by the shared ambient clock from the moment the screen shows: the glow
    // swells for 2.2 s and fades for 2.2 s from 0.6 s on, the arrow rises for 1.4 s and sinks for 1.4 s
    // from 0.8 s on, and the scan line sweeps from 200 points above the centre to 100 below the bottom
    // every 4.5 s from 1 s on. The levels run 0 to 1 on the ease-in-out curve; the phases say which way.
    readonly property real glowLevel: motion.level(0.6, 4.4)
    readonly property real arrowLevel: motion.level(0.8, 2.8)
    readonly property bool glowPulse: motion.rising(0.6, 4.4)
    readonly property bool arrowOffset: motion.rising(0.8, 2.8)
    readonly property real scanLine: motion.time < 1.0 ? -200
                                                       : -200 + (height + 300) * motion.cycle(motion.time - 1.0, 4.5)
    // The download button's entrance has begun.
    property bool buttonShown: false

    readonly property alias downloadButton: downloadButton
    readonly property alias scroller: scroller

    // Swallows every touch so nothing below can be used.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: root.backdropVisible
    }

    MatrixRainEffect {
        anchors.fill: parent
        columnCount: 12
        speedMultiplier: 0.18
        globalOpacity: 0.06
        Accessible.ignored: true
    }

    // The scan line sweeping down the screen.
    Rectangle {
        width: parent.width
        height: 120
        y: (parent.height - height) / 2 + root.scanLine
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.025) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    // A white shadow that swells with `glowLevel`, in opacity and in radius: one blur made once into a
    // texture at the swollen radius, drawn squeezed to the radius at rest and stretched back as it swells.
    component Glow: SoftShadow {
        property real restOpacity
        property real pulseOpacity
        property real restBlur
        property real pulseBlur
        Accessible.ignored: true
        blur: pulseBlur
        drawnBlur: restBlur + (pulseBlur - restBlur) * root.glowLevel
        opacity: restOpacity + (pulseOpacity - restOpacity) * root.glowLevel
    }

    component VersionColumn: Column {
        property string label
        property string version
        property real versionOpacity: 1
        property string versionObjectName
        spacing: 5
        Text {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.label
            font: { const f = Texts.dotMatrix(9); f.letterSpacing = 2; return f; }
            color: "white"
            opacity: 0.3
        }
        Text {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: parent.versionObjectName
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.version === "" ? "\u2014" : parent.version
            font: Texts.dotMatrix(22)
            color: "white"
            opacity: parent.versionOpacity
        }
    }

    // Centred in the window where it fits, else from the top, scrolling.
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.height)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Column {
            id: column
            y: (scroller.contentHeight - height) / 2
            width: scroller.width
            spacing: 0

            Text {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                id: title
                anchors.horizontalCenter: parent.horizontalCenter
                text: "BRASK.VPN"
                font: Texts.dotMatrix(28)
                color: "white"
                opacity: 0
                transform: Translate { id: titleShift; y: -10 }
            }

            Item { width: 1; height: 48 }

            // The icon: a ring, a disc with a soft shadow and the up arrow, all on one centre.
            Item {
                id: icon
                anchors.horizontalCenter: parent.horizontalCenter
                width: 110
                height: 110
                opacity: 0
                scale: 0.6
                Accessible.ignored: true

                Rectangle {
                    anchors.centerIn: parent
                    width: 110
                    height: 110
                    radius: 55
                    color: "transparent"
                    border.width: 1
                    border.color: "white"
                    opacity: 0.06 + 0.12 * root.glowLevel
                    scale: 1.0 + 0.06 * root.glowLevel
                }

                // The disc casts no visible shadow: a shadow is as dense as what casts it, and the disc is
                // white at 0.04, so its glow would peak at a level of 3 in 255 over black.

                Rectangle {
                    id: disc
                    anchors.centerIn: parent
                    width: 96
                    height: 96
                    radius: 48
                    color: Qt.rgba(1, 1, 1, 0.04)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                }

                // The arrow with its shadow, moved together.
                Item {
                    id: arrow
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: 3 - 6 * root.arrowLevel
                    width: 40
                    height: 40
                    SymbolIcon {
                        anchors.fill: parent
                        name: "arrow.up.circle"
                        blur: 6
                        color: Qt.rgba(1, 1, 1, 0.5)
                    }
                    SymbolIcon {
                        anchors.fill: parent
                        name: "arrow.up.circle"
                        color: "white"
                    }
                }
            }

            Item { width: 1; height: 36 }

            Column {
                id: badge
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                opacity: 0
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "ОБНОВЛЕНИЕ"
                    font: Texts.dotMatrix(24)
                    color: "white"
                }
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "REQUIRED UPDATE"
                    font: { const f = Texts.dotMatrix(12); f.letterSpacing = 2; return f; }
                    color: "white"
                    opacity: 0.28
                }
            }

            Item { width: 1; height: 36 }

            Row {
                id: versions
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                opacity: 0
                VersionColumn {
                    anchors.verticalCenter: parent.verticalCenter
                    label: "ТЕКУЩАЯ"
                    version: root.currentVersion
                    versionObjectName: "currentVersionText"
                    versionOpacity: 0.35
                }
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    Accessible.ignored: true
                    name: "arrow.right"
                    color: Qt.rgba(1, 1, 1, 0.25)
                }
                VersionColumn {
                    anchors.verticalCenter: parent.verticalCenter
                    label: "НОВАЯ"
                    version: root.latestVersion
                    versionObjectName: "latestVersionText"
                }
            }

            Item { width: 1; height: 28 }

            Rectangle {
                id: divider
                x: 44
                width: parent.width - 88
                height: 1
                color: Qt.rgba(1, 1, 1, 0.07)
                opacity: 0
            }

            Item { width: 1; height: 32 }

            Column {
                id: message
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                opacity: 0
                Repeater {
                    model: ["Для продолжения работы", "необходимо обновить приложение"]
                    Text {
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        required property string modelData
                        anchors.horizontalCenter: parent.horizontalCenter
                        // The dot-matrix face draws Cyrillic full-width: long lines wrap rather than run off.
                        width: Math.min(implicitWidth, column.width - 32)
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        font: Texts.dotMatrix(14)
                        color: "white"
                        opacity: 0.5
                    }
                }
            }

            Item { width: 1; height: 44 }

            Item {
                id: downloadButton
                x: 32
                width: parent.width - 64
                height: buttonRow.implicitHeight + 40
                opacity: 0
                scale: 0.9
                enabled: root.buttonShown
                activeFocusOnTab: true
                onEnabledChanged: if (enabled) ModalFocus.give(downloadButton)

                Accessible.role: Accessible.Button
                Accessible.name: buttonLabel.text
                Accessible.focusable: true
                // A screen reader may press it while an ad covers the gate: that press does nothing.
                Accessible.onPressAction: if (enabled && !ModalFocus.heldAwayFrom(downloadButton)) root.download()
                Keys.onSpacePressed: root.download()
                Keys.onReturnPressed: root.download()
                Keys.onEnterPressed: root.download()

                // From opacity 0.15 and radius 12 to opacity 0.35 and radius 24 as the glow swells.
                Glow {
                    anchors.fill: parent
                    cornerRadius: buttonFace.radius
                    restBlur: 12
                    pulseBlur: 24
                    color: "white"
                    restOpacity: 0.15 * buttonFace.opacity
                    pulseOpacity: 0.35 * buttonFace.opacity
                    // Once the button stands fully opaque its face hides the glow's middle.
                    covered: buttonFace.opacity === 1 && downloadButton.opacity === 1
                }

                Rectangle {
                    id: buttonFace
                    anchors.fill: parent
                    radius: 14
                    color: "white"
                }

                FocusRing { cornerRadius: buttonFace.radius }

                Row {
                    id: buttonRow
                    anchors.centerIn: parent
                    spacing: 12
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        name: "arrow.down.to.line"
                        color: "black"
                    }
                    // One line; on a narrow window drawn small enough to leave 20 points on each side.
                    FittedText {
                        id: buttonLabel
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(widestPiece, downloadButton.width - 40 - 18 - buttonRow.spacing)
                        oneLine: true
                        text: "СКАЧАТЬ ОБНОВЛЕНИЕ"
                        baseFont: { const f = Texts.dotMatrix(15); f.letterSpacing = 1; return f; }
                        color: "black"
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onPressed: buttonFace.opacity = 0.8
                    onReleased: buttonFace.opacity = 1
                    onCanceled: buttonFace.opacity = 1
                    onClicked: root.download()
                }
            }

            Item { width: 1; height: 16 }

            Text {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                id: footer
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, column.width - 32)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: "Приложение заблокировано до обновления"
                font: Texts.dotMatrix(11)
                color: Qt.rgba(1, 1, 1, 0.18)
                opacity: 0
            }
        }
    }

    FocusScroller { flickable: scroller }

    // The keys reach here from the button, the one control that takes the focus.
    function scrollBy(distance) {
        scroller.contentY = Math.max(0, Math.min(scroller.contentHeight - scroller.height,
                                                 scroller.contentY + distance));
    }
    Keys.onUpPressed: scrollBy(-40)
    Keys.onDownPressed: scrollBy(40)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
            scrollBy((event.key === Qt.Key_PageUp ? -0.9 : 0.9) * scroller.height);
            event.accepted = true;
        }
    }

    function download() {
        Haptics.successNotification();
        UrlOpener.open(downloadURL);
    }

    // Entrance: each item comes in with its own delay and motion.
    ParallelAnimation {
        id: entrance
        SequentialAnimation {
            PauseAnimation { duration: 50 }
            ParallelAnimation {
                SpringNumberAnimation { target: title; property: "opacity"; to: 1; response: 0.6; dampingFraction: 0.8 }
                SpringNumberAnimation { target: titleShift; property: "y"; to: 0; response: 0.6; dampingFraction: 0.8 }
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 120 }
            ParallelAnimation {
                SpringNumberAnimation { target: icon; property: "opacity"; to: 1; response: 0.65; dampingFraction: 0.7 }
                SpringNumberAnimation { target: icon; property: "scale"; to: 1; response: 0.65; dampingFraction: 0.7 }
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 220 }
            EasedAnimation { target: badge; property: "opacity"; to: 1; duration: 500; curve: Theme.easeOut }
        }
        SequentialAnimation {
            PauseAnimation { duration: 300 }
            EasedAnimation { target: versions; property: "opacity"; to: 1; duration: 500; curve: Theme.easeOut }
        }
        SequentialAnimation {
            PauseAnimation { duration: 360 }
            EasedAnimation { target: divider; property: "opacity"; to: 1; duration: 500; curve: Theme.easeOut }
        }
        SequentialAnimation {
            PauseAnimation { duration: 400 }
            EasedAnimation { target: message; property: "opacity"; to: 1; duration: 500; curve: Theme.easeOut }
        }
        SequentialAnimation {
            PauseAnimation { duration: 460 }
            PropertyAction { target: root; property: "buttonShown"; value: true }
            ParallelAnimation {
                SpringNumberAnimation { target: downloadButton; property: "opacity"; to: 1; response: 0.55; dampingFraction: 0.75 }
                SpringNumberAnimation { target: downloadButton; property: "scale"; to: 1; response: 0.55; dampingFraction: 0.75 }
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 520 }
            EasedAnimation { target: footer; property: "opacity"; to: 1; duration: 500; curve: Theme.easeOut }
        }
    }

    AmbientTimeline {
        id: motion
        running: root.visible
        // 0 to 1 and back over `period` seconds from `delay` on, eased in and out each way.
        function level(delay, period) {
            return time < delay ? 0 : ease(Theme.easeInOut, swing(time - delay, period));
        }
        // In the first half of such a round.
        function rising(delay, period) {
            return time >= delay && cycle(time - delay, period) < 0.5;
        }
    }

    Component.onCompleted: {
        appeared = true;
        entrance.start();
    }
}
