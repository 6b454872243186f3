import QtQuick
import BraskVPN

// The connection status word. A change of state replaces the line: the new one grows in from 0.85 while
// the old one grows to 1.1 and fades, on one spring. A change of language alone just changes the text.
// A screen reader reads it as one text; each change of its name is sent as a name change, which is how a
// change of connection state is announced.
Item {
    id: root

    property string statusKey
    property string text
    property color color
    property string languageRaw
    // Colour of a state's line, for the line that leaves.
    property var colorOf: function(key) { return root.color }

    readonly property alias current: current
    readonly property alias leaving: leaving

    implicitWidth: Math.max(current.implicitWidth, leaving.visible ? leaving.implicitWidth : 0)
    implicitHeight: current.implicitHeight
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Text {
        id: leaving
        anchors.centerIn: parent
        font: Texts.dotMatrix(18)
        opacity: 0
        visible: opacity > 0
    }

    Text {
        id: current
        anchors.centerIn: parent
        text: root.text
        color: root.color
        font: Texts.dotMatrix(18)
    }

    property string shownKey: ""
    onStatusKeyChanged: {
        if (shownKey !== "" && shownKey !== statusKey) {
            leaving.text = Texts.text(shownKey, languageRaw);
            leaving.color = colorOf(shownKey);
            replace.restart();
        }
        shownKey = statusKey;
    }
    Component.onCompleted: shownKey = statusKey

    ParallelAnimation {
        id: replace
        SpringNumberAnimation { target: current; property: "opacity"; from: 0; to: 1; response: 0.4; dampingFraction: 0.75 }
        SpringNumberAnimation { target: current; property: "scale"; from: 0.85; to: 1; response: 0.4; dampingFraction: 0.75 }
        SpringNumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; response: 0.4; dampingFraction: 0.75 }
        SpringNumberAnimation { target: leaving; property: "scale"; from: 1; to: 1.1; response: 0.4; dampingFraction: 0.75 }
    }
}
