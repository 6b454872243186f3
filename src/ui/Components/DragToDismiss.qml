import QtQuick
import BraskVPN

// Drag-to-dismiss of a full-screen screen: a downward drag moves the screen with the finger; released
// more than 150 points down it asks to close, otherwise the screen springs back. Drags at or above their
// start never move the screen (it keeps the last downward offset). Put it in the screen's root item and
// translate the screen by `offset`.
//
// A drag that starts over `flickable` scrolls the list instead when the list is scrolled down (it
// scrolls back to its top; only a drag begun there moves the screen) or when the drag goes up while the
// list can scroll down. Which of the two a drag moves is decided once, when it crosses the threshold: a
// few points the other way before that are jitter. The handler scrolls the list itself, by the drag's
// whole length however fast the pointer moves, and lets it flick on at the release.
DragHandler {
    id: handler

    // How far down the screen is drawn, in points.
    property real offset: 0
    readonly property real dismissDistance: 150

    // The screen's scrolling list, if it has one.
    property Flickable flickable: null
    // The drag under way scrolls the list, not the screen.
    property bool scrollsList: false
    // A drag has begun to scroll the list.
    signal listDragStarted()

    signal dismissRequested()

    target: null
    xAxis.enabled: false
    dragThreshold: 10
    // The drag is this handler's from the threshold on, whatever was pressed: the list's own drag
    // would lose the moves it spends deciding, up to all of a fast drag.
    grabPermissions: DragHandler.CanTakeOverFromItems | DragHandler.CanTakeOverFromHandlersOfDifferentType
                     | DragHandler.ApprovesTakeOverByAnything

    // The last vertical translation of the drag under way, up or down.
    property real lastTranslation: 0
    // Where the list was when the drag began to scroll it.
    property real listStartY: 0

    // The vertical translation of the drag under way, from its press. The handler's own `translation`
    // skips the move that crosses the threshold and keeps the previous drag's value, so a move back to
    // that value reports nothing.
    function ownTranslation() {
        return centroid.scenePosition.y - centroid.scenePressPosition.y;
    }

    // One reported position of the drag, as its vertical translation from the start.
    function dragChanged(translation) {
        lastTranslation = translation;
        if (scrollsList) {
            const bottom = Math.max(0, flickable.contentHeight - flickable.height);
            flickable.contentY = Math.max(0, Math.min(bottom, listStartY - translation));
        } else if (translation > 0) {
            springBack.stop();
            offset = translation;
        }
    }

    // The drag ended with this vertical translation, the pointer moving at `velocity` points a second.
    function dragEnded(translation, velocity) {
        if (scrollsList) {
            scrollsList = false;
            flickable.flick(0, velocity);
        } else if (translation > dismissDistance) {
            dismissRequested();
        } else {
            springBack.from = offset;
            springBack.start();
        }
    }

    // Whether a drag begun at `scenePressPosition` that crossed the threshold going `upward` is the list's.
    function listTakesDrag(scenePressPosition, upward) {
        if (!flickable || !flickable.interactive)
            return false;
        const local = flickable.mapFromItem(null, scenePressPosition.x, scenePressPosition.y);
        if (!flickable.contains(local))
            return false;
        return !flickable.atYBeginning || (upward && !flickable.atYEnd);
    }

    // A press on the list that finds no control lands on this area under the content. Pressed itself,
    // the list would keep an upward drag before this handler crosses its threshold; over an item it only
    // watches the drag, as over a control.
    property Component pressCatcher: Component {
        MouseArea {
            anchors.fill: parent
            z: -1
            // Not a control: nothing for a screen reader to name or press.
            Accessible.ignored: true
        }
    }
    onFlickableChanged: if (flickable) pressCatcher.createObject(flickable.contentItem)

    onActiveChanged: {
        if (active) {
            const translation = ownTranslation();
            scrollsList = listTakesDrag(centroid.scenePressPosition, translation < 0);
            if (scrollsList) {
                flickable.cancelFlick();
                listStartY = flickable.contentY;
                listDragStarted();
            }
            // The move that crossed the threshold counts.
            dragChanged(translation);
        } else {
            dragEnded(lastTranslation, centroid.velocity.y);
        }
    }
    onCentroidChanged: if (active) dragChanged(ownTranslation())

    property SpringNumberAnimation springBack: SpringNumberAnimation {
        target: handler
        property: "offset"
        to: 0
        response: 0.3
        dampingFraction: 0.8
    }
}
