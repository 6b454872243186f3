import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The house ad on the window's ad layer, over the earn-time screen, as a keyboard and screen-reader user
// meets it: a named dialog that takes the focus, its text and countdown readable, a named close button;
// Escape and the close button (by key, by the accessible action, by mouse) end it early, earning nothing,
// and the focus goes back where it was, unless that screen has closed under the ad.
TestCase {
    id: testCase
    name: "HouseAd"
    when: windowShown
    visible: true

    property var window: null
    property var screen: null

    function initTestCase() {
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window);
        tryVerify(() => window.contentView !== null);
        window.contentView.openEarnTime();
        screen = window.contentView.adMenuCover.item;
        verify(screen);
        tryCompare(screen, "ctaAppeared", true);
        window.requestActivate();
    }
    function cleanupTestCase() {
        if (window)
            window.destroy();
    }

    function test_endedEarly_data() {
        return [
            { tag: "escape", how: "escape" },
            { tag: "tab to the close button and return", how: "tab" },
            { tag: "close button's accessible action", how: "action" },
            { tag: "close button by mouse", how: "mouse" }
        ];
    }
    function test_endedEarly(data) {
        screen.watchButton.forceActiveFocus();
        tryCompare(screen.watchButton, "activeFocus", true);
        verify(TestSupport.presentAd("Try BraskVPN Plus", 30));
        const overlay = window.adLayer.item;
        verify(overlay);
        tryCompare(overlay, "activeFocus", true);
        verify(!screen.watchButton.activeFocus);

        const dialog = TestSupport.accessible(overlay);
        compare(dialog.role, Accessible.Dialog);
        compare(dialog.name, "WATCHING AD");
        const tree = TestSupport.accessibleTree(overlay).map(node => node.name);
        verify(tree.indexOf("Try BraskVPN Plus") >= 0, JSON.stringify(tree));
        verify(tree.indexOf("message") >= 0, JSON.stringify(tree));
        compare(TestSupport.accessible(overlay.countdown).name, "30 seconds left");
        const close = TestSupport.accessible(overlay.closeButton);
        compare(close.role, Accessible.Button);
        verify(close.name !== "");
        verify(close.focusable);

        if (data.how === "escape") {
            TestSupport.keyClick(window, Qt.Key_Escape);
        } else if (data.how === "tab") {
            TestSupport.keyClick(window, Qt.Key_Tab);
            verify(overlay.closeButton.activeFocus);
            // Tab stays inside the ad.
            TestSupport.keyClick(window, Qt.Key_Tab);
            verify(overlay.closeButton.activeFocus);
            TestSupport.keyClick(window, Qt.Key_Return);
        } else if (data.how === "action") {
            verify(TestSupport.accessibleAction(overlay.closeButton, "Press"));
        } else {
            mouseClick(overlay.closeButton);
        }
        compare(TestSupport.adEvents(), ["presented", "closed"]);
        tryVerify(() => window.adLayer.item === null);
        verify(screen.watchButton.activeFocus);
        verify(window.contentView.showAdMenu);
    }

    // Played to its end, the ad gives the focus back as well; a key on the ad does not end it.
    function test_watchedToTheEnd() {
        screen.closeButton.forceActiveFocus();
        tryCompare(screen.closeButton, "activeFocus", true);
        verify(TestSupport.presentAd("Try BraskVPN Plus", 1));
        const overlay = window.adLayer.item;
        tryCompare(overlay, "activeFocus", true);
        compare(TestSupport.accessible(overlay.countdown).name, "1 second left");
        TestSupport.keyClick(window, Qt.Key_Space);
        // The dialog's name follows the interface language.
        window.scene.settingsViewModel.selectedLanguageRaw = "russian";
        compare(TestSupport.accessible(overlay).name, Texts.text("watchingAd", "russian"));
        verify(TestSupport.accessible(overlay).name !== "WATCHING AD");
        window.scene.settingsViewModel.selectedLanguageRaw = "english";
        tryVerify(() => window.adLayer.item === null, 5000);
        compare(TestSupport.adEvents(), ["presented", "completed", "closed"]);
        verify(screen.closeButton.activeFocus);
        verify(window.contentView.showAdMenu);
    }

    // A screen that closes under the ad has handed the focus to its opener by the time the ad ends, sliding
    // away or gone: the ad gives nothing back to it, and the opener keeps the focus.
    function test_screenClosedUnderTheAd_data() {
        return [
            { tag: "ad ends while the screen slides away", gone: false },
            { tag: "ad ends after the screen is gone", gone: true }
        ];
    }
    function test_screenClosedUnderTheAd(data) {
        const view = window.contentView;
        reopen(view.powerButton);
        screen.watchButton.forceActiveFocus();
        tryCompare(screen.watchButton, "activeFocus", true);
        verify(TestSupport.presentAd("Try BraskVPN Plus", 30));
        const overlay = window.adLayer.item;
        tryCompare(overlay, "activeFocus", true);

        // The closing screen hands the focus to its opener.
        view.showAdMenu = false;
        tryCompare(view.powerButton, "activeFocus", true);
        if (data.gone)
            tryVerify(() => view.adMenuCover.item === null);
        else
            verify(view.adMenuCover.item === screen);
        overlay.closeEarly();
        tryVerify(() => window.adLayer.item === null);
        verify(view.powerButton.activeFocus, "the focus is on " + window.activeFocusItem);
        tryVerify(() => view.adMenuCover.item === null);
        verify(view.powerButton.activeFocus, "the focus is on " + window.activeFocusItem);
        reopen(null);
    }
    // The earn-time screen opened anew from `opener`, for this and the following tests.
    function reopen(opener) {
        const view = window.contentView;
        view.showAdMenu = false;
        tryVerify(() => view.adMenuCover.item === null);
        view.openEarnTimeFrom(opener);
        screen = view.adMenuCover.item;
        verify(screen);
        tryCompare(screen, "ctaAppeared", true);
    }

    // In a real run: Escape on the first ad ends the run as a mouse close would, with no credit and no
    // message, and the keyboard is back on the watch button.
    function test_zzEscapeEndsARunsAdWithoutCredit() {
        TestSupport.serveHouseAds(30);
        TestSupport.recordAdsToday(0);
        TestSupport.setCredit(600);
        const ads = window.scene.adMenuViewModel;
        ads.selectedTier = "tier1";
        screen.watchButton.forceActiveFocus();
        tryCompare(screen.watchButton, "activeFocus", true);
        TestSupport.keyClick(window, Qt.Key_Return);
        verify(ads.isWatchingAds);
        tryVerify(() => window.adLayer.item !== null && window.adLayer.item.activeFocus, 5000);
        TestSupport.keyClick(window, Qt.Key_Escape);
        tryCompare(ads, "isWatchingAds", false);
        compare(ads.completedAds, 0);
        compare(ads.showSuccess, false);
        compare(ads.errorMessage, "");
        compare(TestSupport.credit(), 600);
        compare(TestSupport.adsToday(), 0);
        tryVerify(() => window.adLayer.item === null);
        verify(screen.watchButton.activeFocus);
        verify(window.contentView.showAdMenu);
    }
}
