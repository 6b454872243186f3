import QtQuick
import BraskVPN

// The white filled checkmark of a selected card or row; it comes and goes with a fade and a scale.
SymbolIcon {
    id: root

    property bool shown: false

    width: 20
    height: 20
    name: "checkmark.circle.fill"
    color: "white"
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.5
    Behavior on opacity { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }
    Behavior on scale { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }
    Accessible.ignored: true
}
