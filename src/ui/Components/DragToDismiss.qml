import QtQuick
import BraskVPN

// Drag-to-dismiss of a full-screen screen: a downward drag moves the screen with the finger; released
// more than 150 points down it asks to close, otherwise the screen springs back. Drags at or above their
// start never move the screen (it keeps the last downward offset). Put it in the screen's root item and
// translate the screen by `offset`; inner flickables keep their own drags by the usual grab rules.
DragHandler {
    id: handler

    // How far down the screen is drawn, in points.
    property real offset: 0
    readonly property real dismissDistance: 150

    signal dismissRequested()

    target: null
    xAxis.enabled: false
    dragThreshold: 10

    // The last vertical translation the drag reported, up or down.
    property real lastTranslation: 0

    // One reported position of the drag, as its vertical translation from the start.
    function dragChanged(translation) {
        lastTranslation = translation;
        if (translation > 0) {
            springBack.stop();
            offset = translation;
        }
    }

    // The drag ended with this vertical translation.
    function dragEnded(translation) {
        if (translation > dismissDistance) {
            dismissRequested();
        } else {
            springBack.from = offset;
            springBack.start();
        }
    }

    onTranslationChanged: if (active) dragChanged(translation.y)
    onActiveChanged: if (!active) dragEnded(lastTranslation)

    property SpringNumberAnimation springBack: SpringNumberAnimation {
        target: handler
        property: "offset"
        to: 0
        response: 0.3
        dampingFraction: 0.8
    }
}
