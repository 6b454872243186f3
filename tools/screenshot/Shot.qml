import QtQuick
import BraskVPN

// The home screen in a phone-shaped window, over the model the tool hands in; with `earnState` set, the
// earn-time screen open over it with an ad flow frozen in that state; for the screen "settings" the
// settings screen over it, for "picker" the language picker over that; for "gate" the update gate, which
// covers and hides the home screen as it does in the app.
Window {
    id: window

    required property QtObject homeModel
    required property QtObject settingsModel
    // "", "earn" (the cards), "earn-progress" (the second of four ads loading) or "earn-reward".
    property string earnState: ""
    required property string screen
    required property bool scrolled
    // The versions and the address the gate shows.
    property string currentVersion: ""
    property string latestVersion: ""
    property url downloadURL

    width: 390
    height: 844
    visible: true
    color: "black"

    ContentView {
        id: home
        anchors.fill: parent
        enabled: window.screen !== "gate"
        visible: enabled
        viewModel: window.homeModel
        settingsViewModel: window.settingsModel
        showSettings: window.screen !== "home"
        adMenuViewModel: QtObject {
            readonly property bool progress: window.earnState === "earn-progress"
            readonly property bool reward: window.earnState === "earn-reward"
            property string selectedTier: progress ? "tier3" : "tier2"
            property bool isWatchingAds: progress
            property int currentAdIndex: progress ? 2 : 0
            property int completedAds: progress ? 1 : 0
            property bool showSuccess: reward
            property string earnedTimeDisplay: reward ? "1H 30M" : ""
            property string errorMessage: ""
            property bool isPreloading: false
            signal runFinished()
            function watchRewardedAds(tier, home) { return false }
            function reset() {}
        }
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

    Loader {
        anchors.fill: parent
        active: window.screen === "gate"
        sourceComponent: UpdateRequiredView {
            currentVersion: window.currentVersion
            latestVersion: window.latestVersion
            downloadURL: window.downloadURL
        }
    }

    Component.onCompleted: {
        if (earnState !== "")
            home.openEarnTime();
        // The app's window is active when the gate comes up, so its button takes the focus and the gate
        // scrolls to it where the window is too short.
        if (screen === "gate")
            requestActivate();
    }
}
