import QtQuick
import BraskVPN

// The home screen's server picker: a translated header over a scrolling column of rows, one per entry
// of the home view model's list, in its order. A tap selects the entry; rows make a staggered entrance
// the first time each id shows. With the keyboard the list is one stop of the focus chain: the arrow
// keys move the selection, Space and Enter select the marked row. A row picked with the arrows takes the
// focus, so a screen reader says which server is now selected.
Item {
    id: root

    // The home view model (serverListModel, selectedServer, selectServer(index)).
    property QtObject viewModel: null
    // The language setting's raw value.
    property string languageRaw: ""
    // Ids of the rows that have made their entrance; only ever grows.
    property var appearedRows: ({})

    // Rows stay in place while their latencies change, so a press in flight keeps its row.
    readonly property var serverRows: viewModel ? viewModel.serverListModel : null
    readonly property var selectedServer: viewModel ? viewModel.selectedServer : null
    readonly property string selectedId: selectedServer ? selectedServer.id : ""
    readonly property alias rows: rowRepeater
    readonly property alias headerText: header.text
    // The row the keyboard acts on: the selected one, else the first.
    readonly property int currentIndex: currentRowIndex()
    // The index of the row that holds the keyboard focus, -1 while none does.
    property int focusedRow: -1
    readonly property bool hasKeyboard: activeFocus || focusedRow >= 0

    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: header.text
    Accessible.focusable: true

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Text {
        id: header
        x: Theme.padding
        text: Texts.text("servers", root.languageRaw)
        font: Texts.dotMatrix(14)
        color: Theme.gray
    }

    Flickable {
        id: scroller
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: Theme.padding
            width: scroller.width - 2 * Theme.padding
            spacing: 8

            Repeater {
                id: rowRepeater
                model: root.serverRows

                ServerRow {
                    id: row
                    required property var model
                    required property int index

                    width: column.width
                    server: ({ id: model.serverId, flag: model.flag, countryName: model.countryName,
                               ping: model.ping, isAuto: model.isAuto })
                    // Matched by id: the list's copy and the selected copy differ in their latency.
                    isSelected: root.selectedId !== "" && root.selectedId === model.serverId
                    appeared: root.appearedRows[model.serverId] === true
                    keyboardCurrent: root.hasKeyboard && root.currentIndex === index
                    onActiveFocusChanged: {
                        if (activeFocus)
                            root.focusedRow = index;
                        else if (root.focusedRow === index)
                            root.focusedRow = -1;
                    }

                    Accessible.onPressAction: if (row.enabled) root.select(row.index)

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.select(row.index)
                    }

                    Timer {
                        id: entrance
                        interval: row.index * 40
                        onTriggered: root.markAppeared(row.model.serverId)
                    }
                    Component.onCompleted: if (!row.appeared) entrance.start()
                }
            }
        }
    }

    // The rows fade out over the top 8 % and the bottom 12 % of the visible height. The list stands on
    // black, so black fading in over the rows looks the same as a mask and costs no offscreen layer.
    Rectangle {
        anchors.top: scroller.top
        width: scroller.width
        height: scroller.height * 0.08
        gradient: Gradient {
            GradientStop { position: 0.0; color: "black" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    Rectangle {
        anchors.bottom: scroller.bottom
        width: scroller.width
        height: scroller.height * 0.12
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: "black" }
        }
    }

    Keys.onUpPressed: moveSelection(-1)
    Keys.onDownPressed: moveSelection(1)
    Keys.onSpacePressed: selectCurrent()
    Keys.onReturnPressed: selectCurrent()
    Keys.onEnterPressed: selectCurrent()
    // From a row, Tab and Shift+Tab leave the list as they do from the list itself.
    Keys.onTabPressed: (event) => leaveFromRow(event, true)
    Keys.onBacktabPressed: (event) => leaveFromRow(event, false)

    function leaveFromRow(event, forward) {
        event.accepted = focusedRow >= 0;
        if (event.accepted)
            nextItemInFocusChain(forward).forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    function currentRowIndex() {
        for (let i = 0; i < rowRepeater.count; ++i) {
            const row = rowRepeater.itemAt(i);
            if (row && row.isSelected)
                return i;
        }
        return rowRepeater.count > 0 ? 0 : -1;
    }

    function select(index) {
        Haptics.lightImpact();
        viewModel.selectServer(index);
        scrollTo(index);
    }

    function selectCurrent() {
        if (currentIndex >= 0)
            select(currentIndex);
    }

    function moveSelection(step) {
        const next = currentIndex + step;
        if (currentIndex >= 0 && next >= 0 && next < rowRepeater.count) {
            select(next);
            rowRepeater.itemAt(next).forceActiveFocus(Qt.OtherFocusReason);
        }
    }

    // Keeps a row chosen from the keyboard inside the visible part of the list.
    function scrollTo(index) {
        const row = rowRepeater.itemAt(index);
        if (!row)
            return;
        const top = row.y;
        const bottom = row.y + row.height;
        if (top < scroller.contentY)
            scroller.contentY = top;
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(bottom - scroller.height, scroller.contentHeight - scroller.height);
    }

    function markAppeared(id) {
        if (appearedRows[id] === true)
            return;
        const next = Object.assign({}, appearedRows);
        next[id] = true;
        appearedRows = next;
    }
}
