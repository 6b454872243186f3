pragma Singleton
import QtQuick

// The keyboard while a layer over the whole window holds it until it ends (the house ad). Screens
// beneath that open, close or come up meanwhile do not take the focus from it: they ask through give(),
// and when the layer lets go the focus goes where the newest of those asks would have put it, if that
// control can still take it, else back to what had it before the layer.
QtObject {
    id: root

    // The layer that holds the keyboard, or null.
    property Item holder: null
    // What had the focus when the layer took it.
    property Item before: null
    // What asked for the focus while the layer held it, oldest first; one destroyed meanwhile reads null.
    property list<Item> asks

    function canTake(item) {
        return !!item && item.visible && item.enabled;
    }

    function isInside(item, scope) {
        for (let it = item; it; it = it.parent) {
            if (it === scope)
                return true;
        }
        return false;
    }

    // Whether a layer that `item` is not part of holds the keyboard.
    function heldAwayFrom(item) {
        return !!holder && !isInside(item, holder);
    }

    // `item` takes the focus now or, while a layer holds the keyboard, once it lets go; `fallback` then,
    // if `item` can no longer take it. Returns whether `item` took it now.
    function give(item, reason, fallback) {
        if (!item)
            return false;
        if (heldAwayFrom(item)) {
            if (fallback)
                asks.push(fallback);
            asks.push(item);
            return false;
        }
        item.forceActiveFocus(reason === undefined ? Qt.OtherFocusReason : reason);
        return true;
    }

    // `layer` takes the keyboard until release().
    function hold(layer) {
        if (holder !== layer) {
            before = layer.Window.activeFocusItem;
            asks = [];
            holder = layer;
        }
        layer.forceActiveFocus();
    }

    function release(layer) {
        if (holder !== layer)
            return;
        const candidates = Array.from(asks).reverse().concat([before]);
        holder = null;
        before = null;
        asks = [];
        const target = candidates.find(canTake);
        if (target)
            target.forceActiveFocus();
    }
}
