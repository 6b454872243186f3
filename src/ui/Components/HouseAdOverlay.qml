import QtQuick
import BraskVPN

// The full-screen layer where the ad service shows its house ads: the ad's title and message, the
// seconds left, and a close button that ends the ad early (which earns nothing).
Item {
    id: root

    readonly property bool presenting: AdOverlayPresenter.presenting
    readonly property alias closeButton: closeButton

    visible: presenting

    // Takes every touch while an ad is on screen; a tap on the ad itself counts as a click.
    MouseArea {
        anchors.fill: parent
        onClicked: AdOverlayPresenter.click()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    MatrixRainEffect {
        anchors.fill: parent
        columnCount: 8
        speedMultiplier: 0.5
        globalOpacity: 0.2
        visible: root.presenting
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 20

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: AdOverlayPresenter.title
            font: Texts.dotMatrix(26)
            color: "white"
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: AdOverlayPresenter.message
            font: Texts.dotMatrix(15)
            color: "white"
            opacity: 0.6
            wrapMode: Text.Wrap
        }
    }

    // Seconds left until the ad has run to its end.
    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.padding
        width: 44
        height: 44
        radius: 22
        color: Qt.rgba(1, 1, 1, 0.1)
        Text {
            anchors.centerIn: parent
            text: AdOverlayPresenter.secondsLeft
            font: Texts.dotMatrix(16)
            color: "white"
        }
    }

    Rectangle {
        id: closeButton
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.padding
        width: 44
        height: 44
        radius: 22
        color: Qt.rgba(1, 1, 1, closeArea.pressed ? 0.25 : 0.1)
        Text {
            anchors.centerIn: parent
            text: "\u2715"
            font: Texts.system(18)
            color: "white"
        }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            onClicked: AdOverlayPresenter.close()
        }
    }
}
