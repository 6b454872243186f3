import QtQuick
import BraskVPN

// The home screen in a phone-shaped window, over the model the tool hands in; for "settings" the
// settings screen over it, for "picker" the language picker over that.
Window {
    id: window

    required property QtObject homeModel
    required property QtObject settingsModel
    required property string screen
    required property bool scrolled

    width: 390
    height: 844
    visible: true
    color: "black"

    ContentView {
        id: home
        anchors.fill: parent
        viewModel: window.homeModel
        settingsViewModel: window.settingsModel
        showSettings: window.screen !== "home"
    }

    Connections {
        target: home.settingsCover
        function onLoaded() {
            if (window.screen === "picker")
                home.settingsCover.item.showLanguagePicker = true;
        }
    }

    // The end of the picker's list, where the CJK, Arabic and Devanagari names are.
    Connections {
        target: window.scrolled && home.settingsCover.item ? home.settingsCover.item.pickerLoader : null
        function onLoaded() {
            const list = home.settingsCover.item.pickerLoader.item.scroller;
            list.contentY = list.contentHeight - list.height;
        }
    }
}
