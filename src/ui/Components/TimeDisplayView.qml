import QtQuick
import BraskVPN

// The remaining-time capsule: a large count-down while connected (orange under five minutes, pulsing
// red under one), the dimmed credit otherwise, with a "WATCH MORE" button under five minutes.
Item {
    id: root

    property bool isConnected: false
    property real connectionDuration: 0   // handed in by the home screen; not shown here
    property string formattedDuration: "" // handed in by the home screen; not shown here
    property real remainingTime: 0
    property real pulseOpacity: 1.0

    readonly property int level: RemainingTime.level(remainingTime)
    readonly property color countdownColour: level === RemainingTime.Critical ? Theme.red
                                             : level === RemainingTime.Low ? Theme.orange : "white"
    readonly property bool pulsing: pulse.running
    readonly property alias countdown: countdown
    readonly property alias watchMoreButton: watchMoreButton

    signal watchMore()

    implicitWidth: Math.max(countdown.implicitWidth, notConnected.implicitWidth)
    implicitHeight: 80

    // Connected content.
    Text {
        id: countdown
        anchors.centerIn: parent
        visible: root.isConnected
        text: RemainingTime.format(root.remainingTime)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font: Texts.dotMatrix(32)
        opacity: root.level === RemainingTime.Critical ? root.pulseOpacity : 1.0
        Component.onCompleted: color = root.countdownColour
    }

    // Only crossing the one-minute line animates the colour; the orange band comes and goes at once.
    SpringColorAnimation {
        id: colourChange
        target: countdown
        property: "color"
        response: 0.3
        dampingFraction: 0.7
    }
    property bool shownCritical: false
    onCountdownColourChanged: {
        const critical = RemainingTime.level(remainingTime) === RemainingTime.Critical;
        colourChange.stop();
        if (critical !== shownCritical) {
            colourChange.to = countdownColour;
            colourChange.start();
        } else {
            countdown.color = countdownColour;
        }
        shownCritical = critical;
    }

    // Under a minute the count-down breathes between 1 and 0.3, eased over 0.5 s each way, on the
    // shared ambient clock.
    AmbientTimeline {
        id: pulse
        onTimeChanged: root.pulseOpacity = 1.0 - 0.7 * ease(Theme.easeInOut, swing(time, 1))
        function start() { restart(); running = true }
        function stop() { running = false }
    }

    // Not-connected content.
    Column {
        id: notConnected
        anchors.centerIn: parent
        spacing: 6
        visible: !root.isConnected

        Text {
            id: credit
            anchors.horizontalCenter: parent.horizontalCenter
            text: RemainingTime.format(root.remainingTime)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Texts.dotMatrix(28)
            color: "white"
            opacity: 0.7
        }

        Rectangle {
            id: watchMoreButton
            anchors.horizontalCenter: parent.horizontalCenter
            visible: RemainingTime.offersMore(root.remainingTime)
            width: watchMoreLabel.implicitWidth + 20
            height: watchMoreLabel.implicitHeight + 8
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            activeFocusOnTab: true

            Accessible.role: Accessible.Button
            Accessible.name: watchMoreLabel.text
            Accessible.focusable: true
            Accessible.onPressAction: if (watchMoreButton.enabled) root.watchMore()
            Keys.onSpacePressed: root.watchMore()
            Keys.onReturnPressed: root.watchMore()
            Keys.onEnterPressed: root.watchMore()

            Text {
                id: watchMoreLabel
                anchors.centerIn: parent
                text: qsTr("WATCH MORE")
                font: Texts.system(11, Font.Medium)
                color: "white"
                opacity: 0.5
            }
            FocusRing { cornerRadius: watchMoreButton.radius }
            MouseArea {
                anchors.fill: parent
                onClicked: root.watchMore()
            }
        }
    }

    function updatePulse() {
        if (isConnected && RemainingTime.level(remainingTime) === RemainingTime.Critical) {
            if (!pulse.running)
                pulse.start();
        } else {
            pulse.stop();
            pulseOpacity = 1.0;
        }
    }

    onRemainingTimeChanged: updatePulse()
    onIsConnectedChanged: updatePulse()
    Component.onCompleted: {
        shownCritical = level === RemainingTime.Critical;
        updatePulse();
    }
}
