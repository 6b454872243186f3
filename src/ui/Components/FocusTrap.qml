import QtQuick

// Keeps Tab and Shift+Tab inside a screen shown over others: past its last control focus wraps to
// `first`, before `first` to the last. The screen routes its Tab keys here:
//   Keys.onTabPressed: (event) => trap.move(event, true)
QtObject {
    id: root

    property Item scope: null
    property Item first: null

    function inside(item) {
        for (let it = item; it; it = it.parent) {
            if (it === scope)
                return true;
        }
        return false;
    }

    function last() {
        let item = first;
        for (let i = 0; i < 500; ++i) {
            const next = item.nextItemInFocusChain(true);
            if (!next || next === first || !inside(next))
                return item;
            item = next;
        }
        return item;
    }

    function move(event, forward) {
        const from = scope.Window.activeFocusItem;
        let next = from && from !== scope ? from.nextItemInFocusChain(forward) : (forward ? first : last());
        if (!inside(next) || next === scope)
            next = forward ? first : last();
        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        event.accepted = true;
    }
}
