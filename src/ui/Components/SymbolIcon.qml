import QtQuick
import Qt5Compat.GraphicalEffects

// One of the bundled symbols (icons/<name>.svg, drawn white) in any colour.
Item {
    id: root

    property string name
    property color color: "white"

    implicitWidth: 24
    implicitHeight: 24

    Image {
        id: glyph
        anchors.fill: parent
        source: root.name ? Qt.resolvedUrl("../icons/" + root.name + ".svg") : ""
        sourceSize: Qt.size(Math.ceil(root.width * 2), Math.ceil(root.height * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: glyph
        source: glyph
        color: root.color
    }
}
