import QtQuick
import BraskVPN

// The home screen's server picker: a translated header over a scrolling column of rows, one per entry
// of the home view model's list, in its order. A tap selects the entry; rows make a staggered entrance
// the first time each id shows.
Item {
    id: root

    // The home view model (servers, selectedServer, selectServer(index)).
    property QtObject viewModel: null
    // The language setting's raw value.
    property string languageRaw: ""
    // Ids of the rows that have made their entrance; only ever grows.
    property var appearedRows: ({})

    readonly property var servers: viewModel ? viewModel.servers : []
    readonly property var selectedServer: viewModel ? viewModel.selectedServer : null
    readonly property alias rows: rowRepeater
    readonly property alias headerText: header.text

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
                model: root.servers

                ServerRow {
                    id: row
                    required property var modelData
                    required property int index

                    width: column.width
                    server: modelData
                    // Matched by id: the list's copy and the selected copy differ in their latency.
                    isSelected: root.selectedServer !== null && root.selectedServer !== undefined
                                && root.selectedServer.id === modelData.id
                    appeared: root.appearedRows[modelData.id] === true

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.select(row.index)
                    }

                    Timer {
                        id: entrance
                        interval: row.index * 40
                        onTriggered: root.markAppeared(row.modelData.id)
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

    function select(index) {
        Haptics.lightImpact();
        viewModel.selectServer(index);
    }

    function markAppeared(id) {
        if (appearedRows[id] === true)
            return;
        const next = Object.assign({}, appearedRows);
        next[id] = true;
        appearedRows = next;
    }
}
