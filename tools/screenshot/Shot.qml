import QtQuick
import BraskVPN

// The home screen alone, in a phone-shaped window, over the model the tool hands in.
Window {
    id: window

    required property QtObject homeModel
    required property QtObject settingsModel

    width: 390
    height: 844
    visible: true
    color: "black"

    ContentView {
        anchors.fill: parent
        viewModel: window.homeModel
        settingsViewModel: window.settingsModel
    }
}
