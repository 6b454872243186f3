import QtQuick

// Stands in for the home view model: the properties the screens read and the two calls they make.
QtObject {
    property var servers: [
        { id: "auto", flag: "\u26a1", countryName: "AUTO", ping: 0, isAuto: true },
        { id: "nl", flag: "\ud83c\uddf3\ud83c\uddf1", countryName: "NETHERLANDS", ping: 38, isAuto: false },
        { id: "us", flag: "\ud83c\uddfa\ud83c\uddf8", countryName: "USA", ping: 112, isAuto: false }
    ]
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
    // A new latency pass: the list is rebuilt with new pings, the selected copy keeps its old one.
    function setPings(pings) {
        servers = servers.map((s, i) => Object.assign({}, s, { ping: pings[i] }));
    }
}
