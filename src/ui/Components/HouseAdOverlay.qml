import QtQuick
import BraskVPN

// The full-screen layer where the ad service shows its house ads: the ad's title and message, the
// seconds left, and a close button that ends the ad early (which earns nothing). A dialog for assistive
// technology: it holds the keyboard from when it appears until the ad is over, whatever opens or closes
// beneath meanwhile, keeps Tab inside, and ends the ad early on Escape as the close button does. Then the
// focus goes back to where it was, or to what a screen beneath asked for meanwhile (ModalFocus).
FocusScope {
    id: root

    // The interface language, for the dialog's name.
    property string languageRaw: ""

    readonly property bool presenting: AdOverlayPresenter.presenting
    readonly property alias closeButton: closeButton
    readonly property alias countdown: countdown

    visible: presenting

    Accessible.role: Accessible.Dialog
    Accessible.name: Texts.text("watchingAd", languageRaw)
    Accessible.description: AdOverlayPresenter.title

    function closeEarly() {
        AdOverlayPresenter.close();
    }

    Component.onCompleted: ModalFocus.hold(root)
    // Whichever comes first: the ad's end, or the layer being taken down.
    onPresentingChanged: if (!presenting) ModalFocus.release(root)
    Component.onDestruction: ModalFocus.release(root)

    Keys.onEscapePressed: closeEarly()
    FocusTrap { id: focusTrap; scope: root; first: closeButton }
    Keys.onTabPressed: (event) => focusTrap.move(event, true)
    Keys.onBacktabPressed: (event) => focusTrap.move(event, false)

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
        Accessible.ignored: true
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
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: AdOverlayPresenter.message
            font: Texts.dotMatrix(15)
            color: "white"
            opacity: 0.6
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Seconds left until the ad has run to its end.
    Rectangle {
        id: countdown
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.padding
        width: 44
        height: 44
        radius: 22
        color: Qt.rgba(1, 1, 1, 0.1)
        Accessible.role: Accessible.StaticText
        Accessible.name: AdOverlayPresenter.secondsLeft === 1 ? "1 second left"
                                                               : AdOverlayPresenter.secondsLeft + " seconds left"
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
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: "Close ad"
        Accessible.focusable: true
        Accessible.onPressAction: root.closeEarly()
        Keys.onSpacePressed: root.closeEarly()
        Keys.onReturnPressed: root.closeEarly()
        Keys.onEnterPressed: root.closeEarly()
        // Its own Tab would follow the window's focus chain out of the ad.
        Keys.onTabPressed: (event) => focusTrap.move(event, true)
        Keys.onBacktabPressed: (event) => focusTrap.move(event, false)
        Text {
            anchors.centerIn: parent
            text: "\u2715"
            font: Texts.system(18)
            color: "white"
        }
        FocusRing { cornerRadius: closeButton.radius }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            onClicked: root.closeEarly()
        }
    }
}
