import QtQuick

// Stands in for the home view model: the properties the screens read and the two calls they make. Like
// the real model, it publishes the server list both as a list that a latency pass replaces and as rows
// whose latencies change in place.
QtObject {
    id: stub

    property var servers: [
        { id: "auto", flag: "\u26a1", countryName: "AUTO", ping: 0, isAuto: true },
        { id: "nl", flag: "\ud83c\uddf3\ud83c\uddf1", countryName: "NETHERLANDS", ping: 38, isAuto: false },
        { id: "us", flag: "\ud83c\uddfa\ud83c\uddf8", countryName: "USA", ping: 112, isAuto: false }
    ]
    readonly property ListModel serverListModel: ListModel {}
    property var selectedServer: null
    property bool isConnected: false
    property bool isConnecting: false
    property real connectionDuration: 0
    property string formattedDuration: "00:00:00"
    property string serverErrorMessage: ""
    property string vpnErrorMessage: ""
    property real remainingTime: 900

    property int toggles: 0
    property var selectedIndexes: []

    function toggleConnection() { toggles += 1 }
    function selectServer(index) {
        selectedIndexes = selectedIndexes.concat([index]);
        selectedServer = Object.assign({}, servers[index]);
    }
    // A new latency pass: the list is replaced with new pings, each row changes in place, and the
    // selected copy keeps its old ping.
    function setPings(pings) {
        servers = servers.map((s, i) => Object.assign({}, s, { ping: pings[i] }));
        for (let i = 0; i < pings.length; ++i)
            serverListModel.setProperty(i, "ping", pings[i]);
    }
    function addServer(server) {
        servers = servers.concat([server]);
        serverListModel.append(row(server));
    }

    function row(server) {
        return { serverId: server.id, flag: server.flag, countryName: server.countryName, ping: server.ping,
                 isAuto: server.isAuto };
    }
    Component.onCompleted: {
        for (const server of servers)
            serverListModel.append(row(server));
    }
}
