import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The end of a rewarded run in the real app: 200 s of credit, WATCH MORE, one ad played to its end. The
// reward keeps the keyboard while it shows, also once the flow's pause before its connect is over; Return,
// Space or a tap on it closes the screen at once and starts nothing more (left alone, the screen closes
// itself 2 s after the run); the focus lands on the control that opened the screen (the power button,
// WATCH MORE being gone with the credit) and stays there while the flow connects. Whatever happens beneath
// the ad meanwhile, the focus then lands on a control the user can see, on the screen on top.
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
        if (window.adLayer.item)
            window.adLayer.item.closeEarly();
        view.showSettings = false;
        view.showAdMenu = false;
        tryVerify(() => view.adMenuCover.item === null && view.settingsCover.item === null
                  && !window.scene.adMenuViewModel.isWatchingAds, 10000);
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

    // A screen reader reaches the controls the ad covers, and the app may close or open a screen beneath
    // it. Once the run is over the focus is on a control that is drawn and takes input, on the screen on
    // top; Space there neither disconnects behind a screen nor opens the last run's reward again.
    function test_focusAfterWhatHappensUnderTheAd_data() {
        return [
            { tag: "screen reader presses the covered close button", under: "press close", top: "home" },
            { tag: "screen reader presses the covered gear", under: "press gear", top: "home" },
            { tag: "the app closes the earn-time screen", under: "close", top: "home" },
            { tag: "the app opens settings", under: "settings", top: "settings" }
        ];
    }
    function test_focusAfterWhatHappensUnderTheAd(data) {
        const view = window.contentView;
        const home = window.scene.viewModel;
        const ads = window.scene.adMenuViewModel;
        TestSupport.recordAdsToday(0);
        TestSupport.setCredit(200);
        const watchMore = view.timeDisplay.watchMoreButton;
        tryVerify(() => watchMore.visible, 5000);
        window.requestActivate();
        watchMore.forceActiveFocus();
        TestSupport.keyClick(window, Qt.Key_Return);
        const screen = view.adMenuCover.item;
        verify(screen);
        tryCompare(screen, "ctaAppeared", true);
        ads.selectedTier = "tier1";
        screen.watchButton.forceActiveFocus();
        TestSupport.keyClick(window, Qt.Key_Return);
        tryVerify(() => window.adLayer.item !== null && window.adLayer.item.activeFocus, 5000);

        if (data.under === "press close")
            TestSupport.accessibleAction(screen.closeButton, "Press");
        else if (data.under === "press gear")
            TestSupport.accessibleAction(view.gear, "Press");
        else if (data.under === "close")
            view.showAdMenu = false;
        else
            view.openSettings();

        // The ad plays out, the credit grows, the run's connect follows its pause.
        tryVerify(() => window.adLayer.item === null, 5000);
        tryCompare(home, "isConnected", true, 15000);
        if (view.showAdMenu)
            tryCompare(view, "showAdMenu", false, 5000);
        tryVerify(() => view.adMenuCover.item === null, 5000);
        verify(TestSupport.credit() > 1900, "credit " + TestSupport.credit());
        compare(view.showSettings, data.top === "settings");
        if (data.top === "settings")
            tryCompare(view.settingsCover, "presented", 1);

        const focused = window.activeFocusItem;
        verify(focused && focused.visible && focused.enabled, "the focus is on " + focused
               + (focused ? ", visible " + focused.visible + ", enabled " + focused.enabled : ""));
        if (data.top === "settings")
            verify(isInside(view.settingsCover.item, focused), "the focus is on " + focused);
        else
            compare(focused, view.powerButton);

        TestSupport.keyClick(window, Qt.Key_Space);
        verify(view.adMenuCover.item === null || !ads.showSuccess, "Space opened the last run's reward again");
        if (data.top === "settings")
            verify(home.isConnected || home.isConnecting, "Space disconnected behind settings");
        else
            tryCompare(home, "isConnected", false, 15000);
    }
    function isInside(scope, item) {
        for (let it = item; it; it = it.parent) {
            if (it === scope)
                return true;
        }
        return false;
    }
}
