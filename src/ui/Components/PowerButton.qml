import QtQuick
import BraskVPN

// The round connect/disconnect control. Layers, back to front: the faint idle ring, the spinning and
// pulsing rings while connecting, the glow and breathing ring while connected, and the power symbol.
// A tap, Space or Enter plays a medium haptic and emits `action`; the button never changes the connection
// itself. To a screen reader it is a toggle button, checked while connected.
Item {
    id: root

    property bool isConnected: false
    property bool isConnecting: false
    property real totalDuration: 3
    property real totalRotations: 1800
    property real dotsInRing: 16
    // The screen reader's name and description, in the screen's language.
    property string accessibleName: "VPN"
    property string accessibleDescription: ""

    readonly property bool idleShown: !isConnected && !isConnecting
    readonly property alias spinner: spinner
    readonly property alias idleLayer: idleRing
    readonly property alias connectingLayer: connectingLayer
    readonly property alias connectedLayer: connectedLayer
    readonly property alias connectingPulse: connectingPulseRing
    readonly property alias connectedRing: connectedRing

    signal action()

    implicitWidth: 220
    implicitHeight: 220
    activeFocusOnTab: true

    // A check box is the toggle that the accessibility bus of Qt 6.4 knows: it says checked or not.
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.accessibleName
    Accessible.description: root.accessibleDescription
    Accessible.checkable: true
    Accessible.checked: root.isConnected
    Accessible.focusable: true
    // A screen reader reaches a covered (disabled) control too: like a tap, its action then does nothing.
    Accessible.onPressAction: if (root.enabled) root.tap()
    Accessible.onToggleAction: if (root.enabled) root.tap()

    Keys.onSpacePressed: root.tap()
    Keys.onReturnPressed: root.tap()
    Keys.onEnterPressed: root.tap()

    ConnectingSpinner {
        id: spinner
    }

    // Idle ring.
    DottedCircleShape {
        id: idleRing
        anchors.centerIn: parent
        width: 160
        height: 160
        dotCount: 24
        color: Qt.rgba(1, 1, 1, 0.1)
        Accessible.ignored: true
        opacity: root.idleShown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { EasedAnimation { duration: 300 } }
    }

    // Connecting: the eased spin (driven by the spinner) and an expanding pulse ring. The pulses here
    // and below step on the shared ambient clock: an endless animation would render at the display rate.
    Item {
        id: connectingLayer
        anchors.fill: parent
        Accessible.ignored: true
        opacity: root.isConnecting ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { EasedAnimation { duration: 300 } }

        DottedCircleShape {
            anchors.centerIn: parent
            width: 160
            height: 160
            dotCount: Math.floor(root.dotsInRing)
            color: "white"
            rotation: spinner.rotation
        }

        // Grows from 1.0 to 1.4 while fading from 0.5 to 0, eased out over 1.5 s, over and over; each
        // appearance starts from the start values again.
        DottedCircleShape {
            id: connectingPulseRing
            readonly property real progress: pulseTime.ease(Theme.easeOut, pulseTime.cycle(pulseTime.time, 1.5))
            anchors.centerIn: parent
            width: 160
            height: 160
            dotCount: 32
            color: Qt.rgba(1, 1, 1, 0.3)
            scale: 1.0 + 0.4 * progress
            opacity: 0.5 * (1 - progress)

            AmbientTimeline {
                id: pulseTime
                running: connectingLayer.visible
                onRunningChanged: restart()
            }
        }
    }

    // Connected: a soft glow and a breathing ring.
    Item {
        id: connectedLayer
        anchors.fill: parent
        Accessible.ignored: true
        opacity: 0
        scale: 0.8
        visible: opacity > 0

        states: State {
            name: "shown"
            when: root.isConnected
            PropertyChanges { target: connectedLayer; opacity: 1; scale: 1 }
        }
        transitions: [
            // Enters with a fade and a spring from 0.8; leaves with a plain fade at its full size.
            Transition {
                to: "shown"
                SpringNumberAnimation { properties: "opacity,scale"; response: 0.5; dampingFraction: 0.6 }
            },
            Transition {
                from: "shown"
                SequentialAnimation {
                    EasedAnimation { property: "opacity"; duration: 300 }
                    PropertyAction { property: "scale" }
                }
            }
        ]

        // A soft white disc: a 200-point circle blurred by 20.
        SymbolIcon {
            anchors.centerIn: parent
            width: 200
            height: 200
            name: "disc"
            blur: 20
            color: Qt.rgba(1, 1, 1, 0.1)
        }

        // Breathes between 1.0 and 1.05, eased in and out over 2 s each way.
        DottedCircleShape {
            id: connectedRing
            anchors.centerIn: parent
            width: 160
            height: 160
            dotCount: 32
            color: "white"
            scale: 1.0 + 0.05 * breathTime.ease(Theme.easeInOut, breathTime.swing(breathTime.time, 4))

            AmbientTimeline {
                id: breathTime
                running: connectedLayer.visible
                onRunningChanged: restart()
            }
        }
    }

    // The power symbol.
    Item {
        id: symbol
        anchors.centerIn: parent
        Accessible.ignored: true
        width: 50
        height: 50
        scale: root.isConnected ? 1.1 : 1.0
        Behavior on scale { SpringNumberAnimation { response: 0.4; dampingFraction: 0.6 } }

        // The white shadow while connected, behind the symbol.
        SymbolIcon {
            id: shadow
            anchors.fill: parent
            name: "power"
            blur: 10
            color: Qt.rgba(1, 1, 1, 0.8)
            opacity: root.isConnected ? 1 : 0
            visible: opacity > 0.01
            Behavior on opacity { SpringNumberAnimation { response: 0.4; dampingFraction: 0.6 } }
        }
        SymbolIcon {
            id: powerIcon
            anchors.fill: parent
            name: "power"
            color: root.isConnected ? "white" : Theme.gray
            Behavior on color { SpringColorAnimation { response: 0.4; dampingFraction: 0.6 } }
        }
    }

    // The keyboard focus: a circle just outside the rings.
    FocusRing {
        margin: -20
        cornerRadius: root.width / 2
    }

    // Only the circle inscribed in the frame takes taps.
    MouseArea {
        id: tapArea
        anchors.fill: parent
        onPressed: mouse => {
            const dx = mouse.x - width / 2;
            const dy = mouse.y - height / 2;
            mouse.accepted = dx * dx + dy * dy <= (width / 2) * (width / 2);
        }
        onClicked: root.tap()
    }

    function tap() {
        Haptics.mediumImpact();
        root.action();
    }

    onIsConnectingChanged: isConnecting ? spinner.start() : spinner.stop()
    Component.onCompleted: if (isConnecting) spinner.start()
}
