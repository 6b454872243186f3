import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The end of a rewarded run in the real app: 200 s of credit, WATCH MORE, one ad played to its end. The
// reward keeps the keyboard while it shows, also once the flow's pause before its connect is over; Return,
// Space or a tap on it closes the screen at once and starts nothing more (left alone, the screen closes
// itself 2 s after the run); the focus lands on the control that opened the screen (the power button,
// WATCH MORE being gone with the credit) and stays there while the flow connects.
TestCase {
    id: testCase
    name: "EarnTimeReward"
    when: windowShown
    visible: true

    property var window: null

    function initTestCase() {
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window);
        tryVerify(() => window.contentView !== null);
        tryCompare(window.contentView, "showServerList", true);
        TestSupport.serveHouseAds(1);
    }
    function cleanupTestCase() {
        if (window)
            window.destroy();
    }
    function cleanup() {
        const view = window.contentView;
        view.showAdMenu = false;
        tryVerify(() => view.adMenuCover.item === null && !window.scene.adMenuViewModel.isWatchingAds, 10000);
        const home = window.scene.viewModel;
        if (home.isConnected || home.isConnecting)
            home.toggleConnection();
        tryVerify(() => !home.isConnected && !home.isConnecting, 15000);
    }

    function test_rewardEndsTheScreen_data() {
        return [
            { tag: "return after the pause", how: "key", key: Qt.Key_Return, afterPause: true },
            { tag: "space after the pause", how: "key", key: Qt.Key_Space, afterPause: true },
            { tag: "return during the pause", how: "key", key: Qt.Key_Return, afterPause: false },
            { tag: "tap during the pause", how: "tap", afterPause: false },
            { tag: "left to close itself", how: "wait", afterPause: true }
        ];
    }
    function test_rewardEndsTheScreen(data) {
        const view = window.contentView;
        const home = window.scene.viewModel;
        const ads = window.scene.adMenuViewModel;
        TestSupport.recordAdsToday(0);
        TestSupport.setCredit(200);
        const watchMore = view.timeDisplay.watchMoreButton;
        tryVerify(() => watchMore.visible, 5000);
        window.requestActivate();
        watchMore.forceActiveFocus();
        tryCompare(watchMore, "activeFocus", true);
        TestSupport.keyClick(window, Qt.Key_Return);
        const screen = view.adMenuCover.item;
        verify(screen);
        tryCompare(screen, "ctaAppeared", true);

        ads.selectedTier = "tier1";
        screen.watchButton.forceActiveFocus();
        tryCompare(screen.watchButton, "activeFocus", true);
        TestSupport.keyClick(window, Qt.Key_Return);
        verify(ads.isWatchingAds);
        tryCompare(ads, "showSuccess", true, 5000);
        const reward = screen.rewardOverlay;
        tryCompare(reward, "activeFocus", true);
        const named = TestSupport.accessible(reward);
        compare(named.role, Accessible.Button);
        compare(named.name, "TIME EARNED! +30 MIN");
        verify(ads.isWatchingAds, "the flow paused before its connect");
        if (data.afterPause) {
            tryCompare(ads, "isWatchingAds", false, 5000);
            verify(reward.activeFocus, "the focus left the reward for " + window.activeFocusItem);
            // Tab does not take it under the reward either.
            TestSupport.keyClick(window, Qt.Key_Tab);
            verify(reward.activeFocus, "Tab took the focus to " + window.activeFocusItem);
        }

        if (data.how === "key")
            TestSupport.keyClick(window, data.key);
        else if (data.how === "tap")
            mouseClick(reward);
        else
            tryCompare(view, "showAdMenu", false, 5000);
        verify(!view.showAdMenu, "the screen stays open");
        verify(!ads.isWatchingAds || !data.afterPause, "a second run started");

        tryVerify(() => view.adMenuCover.item === null, 5000);
        verify(view.powerButton.activeFocus, "the focus is on " + window.activeFocusItem);
        // The flow's own connect, after its pause, leaves the focus where it is.
        tryCompare(home, "isConnected", true, 15000);
        verify(view.powerButton.activeFocus, "the focus moved to " + window.activeFocusItem);
        compare(ads.isWatchingAds, false);
        compare(TestSupport.adsToday(), 1);
        const credit = TestSupport.credit();
        verify(credit > 1900 && credit <= 2000, "credit " + credit);
    }
}
