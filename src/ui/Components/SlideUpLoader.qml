import QtQuick
import BraskVPN

// A screen presented from below (a full-screen cover or a sheet). Each presentation builds a new screen
// and slides it up into place; closing slides it down again and only then takes it away, so nothing
// hidden stays built. A screen sliding away takes no input. Presented again before the last one is gone,
// the old screen is dropped at once and the new one rises from where the old one was drawn. The screen
// takes the keyboard focus when it is built and gives it back to its opener when it closes, however it
// closes. A layer that holds the keyboard meanwhile (the house ad) keeps it, and the focus goes to the
// screen or the opener when that layer lets go.
Loader {
    id: root

    property bool shown: false
    // 0 off screen, 1 in place.
    property real presented: 0
    // The control that asks for the screen, set before `shown`; unset, whatever has the focus then.
    property Item opener: null
    // Gets the focus instead when the opener is hidden by the time the screen closes.
    property Item openerFallback: null
    // Where the focus goes back to when this presentation closes.
    property Item focusReturn: null

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    y: (1 - presented) * height
    active: false
    enabled: shown
    onLoaded: ModalFocus.give(item)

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

    function isInside(candidate) {
        return ModalFocus.isInside(candidate, root);
    }

    function present() {
        const asker = opener || Window.activeFocusItem || null;
        focusReturn = isInside(asker) ? null : asker;
        if (item) {
            // Still sliding away (and maybe dragged down): the new screen starts where it is drawn.
            const drawnTop = y + (item.dragOffset || 0);
            active = false;
            presented = Math.max(0, 1 - drawnTop / height);
        }
        active = true;
        slideTo(1);
    }

    function canTakeFocus(candidate) {
        return !!candidate && candidate.visible && candidate.enabled;
    }

    // The opener may still be hidden under this screen for a moment (its presenter stops drawing what a
    // cover hides): then once that has caught up.
    function giveFocusBack(lastTry) {
        if (shown)
            return;
        // Held by a layer over everything: the opener is drawn again long before that layer lets go.
        if (ModalFocus.heldAwayFrom(root)) {
            ModalFocus.give(focusReturn || openerFallback, Qt.OtherFocusReason, openerFallback);
            return;
        }
        const target = canTakeFocus(focusReturn) ? focusReturn : lastTry ? openerFallback : null;
        if (target)
            target.forceActiveFocus();
        else if (!lastTry)
            Qt.callLater(giveFocusBack, true);
    }

    function close() {
        slideTo(0);
        giveFocusBack(false);
    }

    onShownChanged: shown ? present() : close()
    Component.onCompleted: if (shown) present()
}
