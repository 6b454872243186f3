import QtQuick
import BraskVPN

// Drag-to-dismiss of a full-screen screen: a downward drag moves the screen with the finger; released
// more than 150 points down it asks to close, otherwise the screen springs back. Drags at or above their
// start never move the screen (it keeps the last downward offset). Put it in the screen's root item and
// translate the screen by `offset`. A drag that starts over `flickable` while the list is scrolled down
// belongs to the list: it scrolls back to its top, and only a drag begun there moves the screen. So does
// a drag that starts upward over the list while the list can scroll down.
DragHandler {
    id: handler

    // How far down the screen is drawn, in points.
    property real offset: 0
    readonly property real dismissDistance: 150

    // The screen's scrolling list, if it has one.
    property Flickable flickable: null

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

    function listHoldsDragAt(scenePosition) {
        if (!flickable || !flickable.interactive || flickable.atYBeginning)
            return false;
        const local = flickable.mapFromItem(null, scenePosition.x, scenePosition.y);
        return flickable.contains(local);
    }

    // Decided at each press: over a scrolled list the list keeps the drag; elsewhere this handler may
    // take it from whatever item was pressed.
    readonly property int takesOver: DragHandler.CanTakeOverFromItems | DragHandler.CanTakeOverFromHandlersOfDifferentType
                                     | DragHandler.ApprovesTakeOverByAnything
    readonly property int leavesToTheList: DragHandler.ApprovesTakeOverByAnything
    onGrabChanged: (transition, point) => {
        if (transition === PointerDevice.GrabPassive)
            grabPermissions = listHoldsDragAt(point.scenePosition) ? leavesToTheList : takesOver;
    }

    // An upward drag begun over the list, while the list can scroll down, is the list's too. The list
    // takes a drag from the control under the pointer only at the move after the one that crosses its
    // threshold, so this handler lets go of it before that move would hand it the drag instead.
    function listScrollsUpwardDragAt(scenePosition) {
        if (!flickable || !flickable.interactive || flickable.atYEnd)
            return false;
        const local = flickable.mapFromItem(null, scenePosition.x, scenePosition.y);
        return flickable.contains(local);
    }
    onCentroidChanged: {
        if (!active && grabPermissions !== leavesToTheList && centroid.position.y < centroid.pressPosition.y
                && listScrollsUpwardDragAt(centroid.scenePressPosition))
            grabPermissions = leavesToTheList;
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
