import QtQuick

// Stands in for the ad flow: the fields the earn-time screen shows, and a record of its calls. A run
// only starts when a test says so; finishRun() ends it as the flow would.
QtObject {
    property string selectedTier: "tier2"
    property bool isWatchingAds: false
    property int currentAdIndex: 0
    property int completedAds: 0
    property bool showSuccess: false
    property string earnedTimeDisplay: ""
    property string errorMessage: ""
    property bool isPreloading: false

    property var runs: []
    property int resets: 0

    signal runFinished()

    function watchRewardedAds(tier, homeViewModel) {
        runs = runs.concat([tier]);
        return true;
    }
    function finishRun(success) {
        showSuccess = success;
        earnedTimeDisplay = success ? "30 MIN" : "";
        isWatchingAds = false;
        runFinished();
    }
    function reset() {
        resets += 1;
        isWatchingAds = false;
        currentAdIndex = 0;
        completedAds = 0;
        showSuccess = false;
        earnedTimeDisplay = "";
        errorMessage = "";
        isPreloading = false;
    }
}
