import QtQuick

// Keeps the keyboard focus in view: when focus moves to an item inside `flickable`'s content, the content
// scrolls just enough to show it with a small margin.
Connections {
    id: root

    property Flickable flickable: null
    property real margin: 20

    target: flickable ? flickable.Window.window : null

    function isInside(item, ancestor) {
        for (let it = item; it; it = it.parent) {
            if (it === ancestor)
                return true;
        }
        return false;
    }

    function onActiveFocusItemChanged() {
        const item = target.activeFocusItem;
        if (!isInside(item, flickable.contentItem))
            return;
        const top = item.mapToItem(flickable.contentItem, 0, 0).y;
        const bottom = top + item.height;
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top - margin);
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(flickable.contentHeight - flickable.height, bottom - flickable.height + margin);
    }
}
