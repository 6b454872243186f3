import QtQuick
import BraskVPN

// A small spinning ring of eight bars, the brightest one moving a step every tick of the ambient clock
// (no endless animation). Decorative: the text beside it says what is going on.
Item {
    id: root

    property color color: "white"

    implicitWidth: 20
    implicitHeight: 20
    Accessible.ignored: true

    AmbientTimeline {
        id: timeline
        running: root.visible
    }
    // The lead bar goes round once a second.
    readonly property int lead: Math.floor(timeline.time * 8) % 8

    Repeater {
        model: 8
        Rectangle {
            required property int index
            x: (root.width - width) / 2
            y: 0
            width: root.width * 0.12
            height: root.height * 0.3
            radius: width / 2
            color: root.color
            // Steps behind the lead bar: it and the two before it fade out, the rest stay dim.
            readonly property int trail: (root.lead - index + 8) % 8
            opacity: 0.25 + 0.75 * Math.max(0, 1 - trail / 3)
            transform: Rotation {
                origin.x: width / 2
                origin.y: root.height / 2
                angle: index * 45
            }
        }
    }
}
