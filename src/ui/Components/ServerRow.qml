import QtQuick
import BraskVPN

// One entry of the server list: flag and country, then either the Auto entry's "BEST" badge or a
// three-dot signal meter with the measured latency. The list attaches the tap and drives the entrance.
// To a screen reader it is one selectable list item named after its country.
Item {
    id: root

    // A server as the home view model lists it: id, flag, countryName, isAuto, ping.
    property var server: null
    property bool isSelected: false
    property bool appeared: false
    // The list has the keyboard focus and its keys act on this row.
    property bool keyboardCurrent: false

    readonly property int ping: server ? server.ping : 0
    readonly property bool isAuto: server ? server.isAuto : false
    // Lit dots of the signal meter.
    readonly property int signalLevel: ping <= 0 ? 0 : ping < 60 ? 3 : ping < 150 ? 2 : 1
    readonly property alias background: background
    readonly property string detailText: isAuto ? best.text : latency.text

    Accessible.role: Accessible.ListItem
    Accessible.name: server ? server.countryName : ""
    Accessible.description: detailText
    Accessible.selectable: true
    Accessible.selected: isSelected

    implicitHeight: content.implicitHeight + 2 * Theme.padding
    implicitWidth: content.implicitWidth + 2 * Theme.padding

    opacity: appeared ? 1 : 0
    Behavior on opacity { SpringNumberAnimation { response: 0.4; dampingFraction: 0.8 } }
    property real shift: root.appeared ? 0 : 12
    Behavior on shift { SpringNumberAnimation { response: 0.4; dampingFraction: 0.8 } }
    transform: Translate { y: root.shift }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 12
        color: root.isSelected ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.001)
        border.width: 1
        border.color: root.isSelected ? Qt.rgba(1, 1, 1, 0.3) : "transparent"
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeInOut } }
        Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeInOut } }
    }

    // Drawn on the row's edge: the list clips anything outside its rows.
    FocusRing {
        margin: 0
        visible: root.keyboardCurrent
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.padding
        implicitHeight: Math.max(flag.implicitHeight, country.implicitHeight, trailing.implicitHeight)
        implicitWidth: flag.implicitWidth + 16 + country.implicitWidth + 16 + trailing.implicitWidth

        Text {
            id: flag
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.server ? root.server.flag : ""
            font: Texts.emoji(24)
            color: "white"
        }

        Text {
            id: country
            anchors.left: flag.right
            anchors.leftMargin: 16
            anchors.right: trailing.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.server ? root.server.countryName : ""
            font: Texts.dotMatrix(16)
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: root.isAuto ? best.implicitWidth : meter.implicitWidth
            implicitHeight: root.isAuto ? best.implicitHeight : meter.implicitHeight
            width: implicitWidth
            height: implicitHeight

            Text {
                id: best
                visible: root.isAuto
                anchors.centerIn: parent
                text: "BEST"
                font: Texts.dotMatrix(12)
                color: Theme.green
            }

            Row {
                id: meter
                visible: !root.isAuto
                anchors.centerIn: parent
                spacing: 4

                Repeater {
                    model: 3
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 4
                        height: 4
                        radius: 2
                        color: index < root.signalLevel ? Theme.green : Theme.gray
                        opacity: index < root.signalLevel ? 1 : 0.3
                    }
                }

                Text {
                    id: latency
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.ping + " ms"
                    font: Texts.dotMatrix(12)
                    color: Theme.gray
                }
            }
        }
    }
}
