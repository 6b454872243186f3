import QtQuick
import BraskVPN

// A screen presented from below (a full-screen cover or a sheet). Each presentation builds a new screen
// and slides it up into place; closing slides it down again and only then takes it away, so nothing
// hidden stays built. A screen sliding away takes no input. Presented again before the last one is gone,
// the old screen is dropped at once and the new one rises from where the old one was drawn. Keyboard
// focus moves into the screen when it is built.
Loader {
    id: root

    property bool shown: false
    // 0 off screen, 1 in place.
    property real presented: 0

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    y: (1 - presented) * height
    active: false
    enabled: shown
    onLoaded: item.forceActiveFocus()

    SpringNumberAnimation {
        id: slide
        target: root
        property: "presented"
        response: 0.4
        dampingFraction: 1
        onFinished: if (!root.shown) root.active = false
    }

    function slideTo(value) {
        slide.stop();
        slide.to = value;
        slide.start();
    }

    function present() {
        if (item) {
            // Still sliding away (and maybe dragged down): the new screen starts where it is drawn.
            const drawnTop = y + (item.dragOffset || 0);
            active = false;
            presented = Math.max(0, 1 - drawnTop / height);
        }
        active = true;
        slideTo(1);
    }

    onShownChanged: shown ? present() : slideTo(0)
    Component.onCompleted: if (shown) present()
}
